#pragma once

// The body as a notification server receives it: a server that renders body
// markup must be given it escaped or it would read `<` and `&` as markup.

#include <glib.h>

#include <string>
#include <string_view>

namespace tavoru::gtk {

// The body markup is XML-based: GLib's escaper writes the five characters
// XML reserves as the references every server's parser reads (Pango's and
// HTML-based ones alike), and leaves tabs and line breaks as they are.
inline std::string notification_body(std::string_view body, bool server_renders_markup) {
  if (!server_renders_markup) return std::string(body);
  g_autofree char* escaped = g_markup_escape_text(body.data(), static_cast<gssize>(body.size()));
  return escaped;
}

}  // namespace tavoru::gtk
