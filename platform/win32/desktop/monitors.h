#pragma once

// Monitors as the program sees them: physical pixels and a scale factor
// (per-monitor DPI / 96), for a process that is per-monitor DPI aware.

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/api.h"

namespace tavoru::win32 {

double monitor_scale(HMONITOR monitor);
std::optional<platform::Monitor> describe_monitor(HMONITOR monitor);
std::optional<platform::Monitor> primary_monitor();
std::vector<platform::Monitor> all_monitors();

}  // namespace tavoru::win32
