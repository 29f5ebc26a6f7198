#pragma once

#include <string>
#include <string_view>

#include "state/state_file.h"

namespace tavoru::state {

// identifier "." token: 6 to 128 ASCII letters or digits, then exactly 32
// ASCII letters, digits, "-" or "_".
bool is_valid_widget_code(std::string_view text);

// widget.txt: the widget code the widget window shows, exactly as it was
// accepted. Absent or not a valid code: no widget window opens.
extern const StateFile<std::string> kWidgetCodeFile;

}  // namespace tavoru::state
