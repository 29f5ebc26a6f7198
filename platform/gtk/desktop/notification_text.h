#pragma once

// The body as a notification server receives it: a server that renders body
// markup must be given it escaped or it would read `<` and `&` as markup.

#include <string>
#include <string_view>

namespace tavoru::gtk {

// The body as markup that shows `text` as written.
inline std::string markup_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

inline std::string notification_body(std::string_view body, bool server_renders_markup) {
  return server_renders_markup ? markup_escaped(body) : std::string(body);
}

}  // namespace tavoru::gtk
