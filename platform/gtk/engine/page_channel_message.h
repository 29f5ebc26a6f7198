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

}  // namespace tavoru::gtk
