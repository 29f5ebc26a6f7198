#pragma once

#include <cstddef>

#include "platform/api.h"

namespace tavoru::assembly {

// What every page call passes: the admission check first, then the page
// command, which replies exactly once. The handler keeps what the program
// keeps for its commands (commands::CommandServices) for as long as it lives.
platform::PageCallHandler page_call_handler();

// The argument object of a real call is a few short strings: a body this
// long is refused unread.
inline constexpr std::size_t kMaxPageCallBody = 4 * 1024 * 1024;

// Refuses, before the backend reads its body, a call that the permission
// check would refuse, and a body over kMaxPageCallBody.
platform::PageCallAdmission page_call_admission();

}  // namespace tavoru::assembly
