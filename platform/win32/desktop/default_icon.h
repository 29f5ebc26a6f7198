#pragma once

// The application's icon: the executable's own icon resource.

#include <windows.h>

namespace tavoru::win32 {

// The executable's icon at the size of a small icon (the notification area's),
// for the caller to destroy; null when the executable carries none.
HICON load_small_application_icon();

}  // namespace tavoru::win32
