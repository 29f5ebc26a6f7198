#pragma once

#include <string>
#include <string_view>

namespace tavoru::base {

// JSON text with every `\u` escape of a lone UTF-16 surrogate (a half of a
// pair without its other half) written as `\uFFFD` instead, so that a page
// that cut a string between the halves of a pair still gets its call decoded.
// Everything else, malformed JSON included, is left as it is. Decoded, such
// an escape is U+FFFD, as invalid UTF-8 is.
std::string replace_lone_surrogate_escapes(std::string_view json);

}  // namespace tavoru::base
