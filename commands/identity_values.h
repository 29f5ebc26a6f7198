#pragma once

#include "platform/api.h"

namespace tavoru::commands {

// The application's identity as pages read it: app:name, app:version and
// app:identifier.
platform::PageReply app_name_reply();
platform::PageReply app_version_reply();
platform::PageReply app_identifier_reply();

}  // namespace tavoru::commands
