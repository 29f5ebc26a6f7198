#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::widgets {

// "x,y", each rounded to the nearest integer, halves to even, "-0" kept.
std::string format_widget_position(double x, double y);

// Two decimal floating-point numbers separated by the first ",". Non-finite
// values count as unusable.
std::optional<platform::LogicalPosition> parse_widget_position(std::string_view text);

}  // namespace tavoru::widgets
