#pragma once

#include <cstddef>

#include "platform/api.h"

namespace tavoru::assembly {

// Every page call passes here: the permission check first, then the page
// command. Replies exactly once.
void deliver_page_call(platform::App& app, platform::PageCall call);

// The argument object of a real call is a few short strings: a body this
// long is refused unread.
inline constexpr std::size_t kMaxPageCallBody = 4 * 1024 * 1024;

// Refuses, before the backend reads its body, a call that the permission
// check would refuse, and a body over kMaxPageCallBody.
platform::PageCallIntake page_call_intake();

}  // namespace tavoru::assembly
