#include "commands/identity_values.h"

#include "base/identity.h"
#include "commands/page_reply.h"

namespace tavoru::commands {

platform::PageReply app_name_reply() { return string_reply(base::identity().product_name); }

platform::PageReply app_version_reply() { return string_reply(base::identity().version); }

platform::PageReply app_identifier_reply() { return string_reply(base::identity().identifier); }

}  // namespace tavoru::commands
