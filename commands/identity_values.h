#pragma once

#include "platform/api.h"

namespace tavoru::commands {

// The application's identity as pages read it: app:name, app:version and
// app:identifier.
void handle_app_name(platform::App& app, const platform::PageCall& call);
void handle_app_version(platform::App& app, const platform::PageCall& call);
void handle_app_identifier(platform::App& app, const platform::PageCall& call);

}  // namespace tavoru::commands
