#pragma once

#include <string_view>

#include "platform/api.h"

namespace tavoru::commands {

// Whether the page in `caller`, shown in the window labelled `window_label`,
// may call `command`: the command's row in the page-command table names who
// may. Names not in the table are refused.
bool is_call_admitted(std::string_view command, std::string_view window_label, const platform::CallerFrame& caller);

}  // namespace tavoru::commands
