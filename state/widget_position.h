#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"
#include "state/state_file.h"

namespace tavoru::state {

// "x,y", each rounded to the nearest integer, halves to even, "-0" kept.
std::string format_widget_position(double x, double y);

// Two decimal floating-point numbers separated by the first ",". Non-finite
// values count as unusable.
std::optional<platform::LogicalPosition> parse_widget_position(std::string_view text);

// posicao.txt: where the widget window was last placed, in logical pixels.
// Absent or unusable: the widget window's default place.
extern const StateFile<platform::LogicalPosition> kPositionFile;

}  // namespace tavoru::state
