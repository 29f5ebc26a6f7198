#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::commands {

// The three reply shapes a page can receive. Texts become JSON strings with
// their UTF-8 kept as is; bytes that are not UTF-8 become U+FFFD.
platform::PageReply null_reply();
platform::PageReply string_reply(std::string_view text);
platform::PageReply error_reply(std::string_view text);

// null on success, else the error text.
platform::PageReply outcome_reply(const std::optional<std::string>& error_text);

}  // namespace tavoru::commands
