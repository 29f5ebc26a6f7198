#pragma once

// Which script dialogs a page may show. A dialog stops the web process that
// every window shares until it is answered, so one that nobody can see or
// that a stranger's frame opened would freeze the widgets too. Printing
// counts as a dialog.

#include <string_view>

#include "platform/api.h"

namespace tavoru::main_window {

platform::DialogDecision judge_dialog(std::string_view window_label, const platform::DialogRequest& request);

}  // namespace tavoru::main_window
