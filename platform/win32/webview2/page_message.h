#pragma once

// What travels between a page's tavoru.invoke and the backend over the
// engine's web-message channel, and who the engine says sent it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::win32::webview2 {

// The origin the engine gives pages of the program's local content.
inline constexpr std::string_view kLocalOrigin = "https://tavoru.localhost";
inline constexpr std::string_view kLocalRoot = "https://tavoru.localhost/";

struct PageMessage {
  std::uint64_t id = 0;  // the page's own number for the call, echoed in the reply
  std::string command;
  platform::PageCallArguments arguments;
};

// Nothing for a message that is not a call from the bridge script. Escapes
// of lone surrogates decode as U+FFFD. A message that is no JSON even so
// still counts as a call when its call number comes before the fault: with
// the command read up to there (none: an empty name) and arguments that do
// not decode, so that the page gets the program's answer, not silence.
std::optional<PageMessage> parse_page_message(std::string_view json);

// The reply the bridge script settles call `id` with.
std::string reply_message(std::uint64_t id, const platform::PageReply& reply);

// The caller of a message whose document the engine reports at `source`:
// the local content, or a page of a tuple origin. A source without an origin
// of its own (about:, data:, a sandboxed or unparsable address) gives a
// caller without an origin, which the program refuses as it refuses any
// caller it does not admit.
platform::CallerFrame caller_from_source(std::string_view source);

}  // namespace tavoru::win32::webview2
