#pragma once

#include <string>
#include <string_view>

namespace tavoru::page {

// `text` as a single-quoted script string literal that holds it exactly:
// quotes, backslashes and control characters escaped.
std::string script_string(std::string_view text);

}  // namespace tavoru::page
