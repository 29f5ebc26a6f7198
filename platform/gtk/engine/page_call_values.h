#pragma once

// What every page-call path shares: who called, as the engine names the
// calling frame's origin, the admission's checks in the order the program
// expects them, and the reply as the page's script reads it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/api.h"

namespace tavoru::gtk {

// `origin` is the engine's serialisation of the calling frame's origin.
platform::CallerFrame caller_of(const std::string& origin);

// {"ok":true,"value":…} or {"ok":false,"error":…}
std::string reply_body(const platform::PageReply& reply);

// The refusal `admission` sends `call` at once, before its body is read.
std::optional<platform::PageReply> screened_out(const platform::PageCallAdmission& admission,
                                                const platform::PageCall& call);

// Whether a body of `bytes` is more than `admission` reads.
bool over_body_limit(const platform::PageCallAdmission& admission, std::size_t bytes);

// Answers a call whose body is over the limit: with the program's answer
// when it has one, else refused with `refuse`'s reason.
void answer_over_limit(const platform::PageCallAdmission& admission, const platform::PageCall& call,
                       const std::function<void(const platform::PageReply&)>& answer,
                       const std::function<void(const char* why)>& refuse);

// A call's reply that sends the first answer and drops any later one.
std::function<void(platform::PageReply)> first_answer_only(std::function<void(const platform::PageReply&)> send);

}  // namespace tavoru::gtk
