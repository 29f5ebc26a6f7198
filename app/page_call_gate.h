#pragma once

#include <cstddef>
#include <functional>

#include "platform/api.h"

namespace tavoru::app {

// Every page call passes here: the permission check first, then the
// framework's own page interface (application name, version, identifier),
// then the page commands. Replies exactly once.
// The reply may come after this returns; it stays safe to send.
void deliver_page_call(platform::App& app, platform::PageCall call);

// `reply` wrapped so that it runs at most once, also when called after
// whoever made the wrapper has returned, or from within itself.
std::function<void(platform::PageReply)> once_only_reply(std::function<void(platform::PageReply)> reply);

// The argument object of a real call is a few short strings: a body this
// long is refused unread.
inline constexpr std::size_t kMaxPageCallBody = 4 * 1024 * 1024;

// Refuses, before the backend reads its body, a call that the permission
// check would refuse, and a body over kMaxPageCallBody.
platform::PageCallIntake page_call_intake();

}  // namespace tavoru::app
