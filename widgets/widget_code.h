#pragma once

#include <string_view>

namespace tavoru::widgets {

// identifier "." token: 6 to 128 ASCII letters or digits, then exactly 32
// ASCII letters, digits, "-" or "_".
bool is_valid_widget_code(std::string_view text);

}  // namespace tavoru::widgets
