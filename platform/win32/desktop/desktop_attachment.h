#pragma once

// Keeps a widget window on the desktop: it becomes owned by the top-level
// window that hosts the desktop's icon view, and an owned window always
// stays above its owner.

#include <windows.h>

namespace tavoru::win32 {

// Called once, right after the widget window is created. Failures leave the
// window as it was and are not reported.
void attach_widget_to_desktop(HWND widget);

}  // namespace tavoru::win32
