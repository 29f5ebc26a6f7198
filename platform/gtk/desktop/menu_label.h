#pragma once

// A menu entry's text as a com.canonical.dbusmenu label, where a single '_'
// marks the access key: doubling each one shows the text as written.

#include <string>
#include <string_view>

namespace tavoru::gtk {

inline std::string dbusmenu_label(std::string_view text) {
  std::string label;
  label.reserve(text.size());
  for (const char c : text) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

}  // namespace tavoru::gtk
