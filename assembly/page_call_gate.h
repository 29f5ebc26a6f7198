#pragma once

#include "platform/api.h"

namespace tavoru::assembly {

// Every page call passes here: the permission check first, then the page
// command. Replies exactly once.
void deliver_page_call(platform::App& app, platform::PageCall call);

}  // namespace tavoru::assembly
