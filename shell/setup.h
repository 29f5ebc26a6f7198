#pragma once

#include "platform/api.h"

namespace tavoru::shell {

// Runs once when the event loop is ready: launch at login on the first start,
// the main window (hidden with --minimizado), the widget window, the tray.
platform::Status run_setup(platform::App& app);

}  // namespace tavoru::shell
