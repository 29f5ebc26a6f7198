#pragma once

#include <optional>
#include <vector>

#include "platform/api.h"

namespace tavoru::gtk {

// Monitors in physical pixels. The primary one is the one the desktop names,
// or else the one holding the screen's origin.
std::optional<platform::Monitor> primary_monitor();
std::vector<platform::Monitor> all_monitors();

}  // namespace tavoru::gtk
