#pragma once

#include "platform/api.h"

namespace tavoru::app {

// Every page call passes here: the permission check first, then the
// framework's own page interface (application name, version, identifier),
// then the page commands. Replies exactly once.
void deliver_page_call(platform::App& app, platform::PageCall call);

}  // namespace tavoru::app
