#pragma once

#include <string_view>

#include "platform/api.h"

namespace tavoru::assembly {

// Starts the program hidden: the main window is built but not shown.
inline constexpr std::string_view kMinimizedArgument = "--minimizado";

// Runs once when the event loop is ready: launch at login on the first start,
// the main window (hidden with --minimizado), the widget window, the tray.
base::Status run_setup(platform::App& app);

}  // namespace tavoru::assembly
