#include "commands/identity_values.h"

#include "base/identity.h"
#include "commands/page_reply.h"

namespace tavoru::commands {

void handle_app_name(platform::App&, const platform::PageCall& call) {
  call.reply(string_reply(base::identity().product_name));
}

void handle_app_version(platform::App&, const platform::PageCall& call) {
  call.reply(string_reply(base::identity().version));
}

void handle_app_identifier(platform::App&, const platform::PageCall& call) {
  call.reply(string_reply(base::identity().identifier));
}

}  // namespace tavoru::commands
