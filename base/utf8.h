#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavoru::base {

bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid sequence with U+FFFD (one per maximal invalid
// subpart, as the WHATWG Encoding Standard decodes).
std::string to_valid_utf8(std::string_view bytes);

// The first `max_code_points` code points of valid UTF-8 text.
std::string_view first_code_points(std::string_view utf8, std::size_t max_code_points);

// Removes leading and trailing characters with the Unicode White_Space
// property. U+FEFF is not white space.
std::string_view trim_white_space(std::string_view utf8);

}  // namespace tavoru::base
