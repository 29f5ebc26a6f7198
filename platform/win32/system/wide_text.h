#pragma once

// UTF-8 (the program's text) to UTF-16 (the system's) and back.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavoru::win32 {

// Invalid UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view utf16);

// The longest start of `text` of at most `units` UTF-16 units that does not
// end between the two halves of a surrogate pair: for the system's
// fixed-size text fields.
std::wstring_view fit_utf16(std::wstring_view text, std::size_t units);

}  // namespace tavoru::win32
