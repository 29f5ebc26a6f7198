#pragma once

// A page call as the bridge's script world posts it on the page channel: one
// string, since the engine carries a string to the UI process faster than an
// object. It holds the view's token, the calling document's origin as the
// world read it, the command name percent-encoded (so that it can hold any
// character, line feeds and NULs among them) and the arguments' JSON text;
// each of the first three ends with a line feed.

#include <optional>
#include <string>
#include <string_view>

namespace tavoru::gtk {

struct ChannelMessage {
  std::string token;
  std::string origin;
  std::string command;
  std::string arguments;
};

// Nothing for a string not made that way.
std::optional<ChannelMessage> parse_channel_message(std::string_view text);

// The word that the top document is about to move through its history: the
// line below, then the view's token and the document's origin, each but the
// last ending with a line feed. No token is that line.
inline constexpr std::string_view kHistoryNotice = "history";

struct HistoryNotice {
  std::string token;
  std::string origin;
};

std::optional<HistoryNotice> parse_history_notice(std::string_view text);

}  // namespace tavoru::gtk
