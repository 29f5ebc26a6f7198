#pragma once

// The application's default window icon: the executable's own icon.

#include <optional>

#include "platform/api.h"

namespace tavoru::win32 {

// The icon at the system's standard icon size (32 pixels when the system
// reports less than 1), or nothing when the executable carries none.
std::optional<platform::Image> load_default_window_icon();

}  // namespace tavoru::win32
