#pragma once

// Texts as a notification server receives them: D-Bus strings carry neither
// a NUL nor invalid UTF-8, and a server that renders body markup must be
// given the body escaped or it would read `<` and `&` as markup.

#include <string>
#include <string_view>

namespace tavoru::gtk {

// Every NUL becomes U+FFFD, so the text arrives whole and shows where the
// character was; invalid UTF-8 is left to the caller, which has none (the
// program hands over decoded JSON strings).
inline std::string dbus_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\0') {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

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
  const std::string safe = dbus_string(body);
  return server_renders_markup ? markup_escaped(safe) : safe;
}

}  // namespace tavoru::gtk
