#pragma once

// The main window's label, which the page rules know too: only that window
// shows a page's dialogs.

#include <string_view>

namespace tavoru::page_rules {

inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace tavoru::page_rules
