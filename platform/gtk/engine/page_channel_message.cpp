#include "platform/gtk/engine/page_channel_message.h"

#include <glib.h>

namespace tavoru::gtk {

namespace {

// The text up to the next line feed, which is consumed; nothing without one.
std::optional<std::string_view> take_line(std::string_view& text) {
  const auto end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

}  // namespace

std::optional<ChannelMessage> parse_channel_message(std::string_view text) {
  const auto token = take_line(text);
  const auto origin = token ? take_line(text) : std::nullopt;
  const auto encoded = origin ? take_line(text) : std::nullopt;
  if (!encoded) return std::nullopt;
  // A name the world encoded holds no escape that fails to decode.
  g_autoptr(GBytes) name = g_uri_unescape_bytes(encoded->data(), static_cast<gssize>(encoded->size()), nullptr, nullptr);
  if (!name) return std::nullopt;
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(name, &size));
  return ChannelMessage{std::string(*token), std::string(*origin), std::string(bytes ? bytes : "", size),
                        std::string(text)};
}

std::optional<HistoryNotice> parse_history_notice(std::string_view text) {
  const auto kind = take_line(text);
  if (!kind || *kind != kHistoryNotice) return std::nullopt;
  const auto token = take_line(text);
  if (!token || text.find('\n') != std::string_view::npos) return std::nullopt;
  return HistoryNotice{std::string(*token), std::string(text)};
}

}  // namespace tavoru::gtk
