#pragma once

#include <optional>
#include <string_view>

namespace tavoru::base {

// The one number grammar of the program's text files, the whole text or
// nothing: an optional "+" or "-"; digits with an optional "." and fraction
// digits, at least one digit in all; an optional exponent ("e" or "E", an
// optional sign, at least one digit). No blanks, words (inf, nan),
// hexadecimal or separators. A number too small to tell from zero reads as
// zero (with its sign); one too large for a double is refused, as no stored
// value is ever that large.
std::optional<double> parse_decimal_number(std::string_view text);

}  // namespace tavoru::base
