#pragma once

// The application's default window icon: the executable's own icon.

#include <optional>

#include <windows.h>

#include "platform/win32/desktop/icon_image.h"

namespace tavoru::win32 {

// The icon at the system's standard icon size (32 pixels when the system
// reports less than 1), or nothing when the executable carries none.
std::optional<RgbaImage> load_default_window_icon();

// The executable's icon at the size of a small icon (the notification area's),
// for the caller to destroy; null when the executable carries none.
HICON load_small_application_icon();

}  // namespace tavoru::win32
