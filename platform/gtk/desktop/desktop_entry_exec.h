#pragma once

// The Exec line of a desktop entry, quoted as the Desktop Entry format
// requires, before the key file's own string escaping is applied.

#include <string>
#include <string_view>
#include <vector>

namespace tavoru::gtk {

// One argument of an Exec line. Arguments holding a reserved character are
// put in double quotes with '"', '`', '$' and '\' escaped by a backslash; a
// '%' is always doubled, since a single one starts a field code.
inline std::string quote_exec_argument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  constexpr std::string_view kEscapedInQuotes = "\"`$\\";
  const bool needs_quotes = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (needs_quotes) out += '"';
  for (const char c : argument) {
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (needs_quotes && kEscapedInQuotes.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  if (needs_quotes) out += '"';
  return out;
}

// The executable followed by its arguments, each quoted as needed.
inline std::string exec_line(std::string_view executable, const std::vector<std::string>& arguments) {
  std::string line = quote_exec_argument(executable);
  for (const auto& argument : arguments) {
    line += ' ';
    line += quote_exec_argument(argument);
  }
  return line;
}

}  // namespace tavoru::gtk
