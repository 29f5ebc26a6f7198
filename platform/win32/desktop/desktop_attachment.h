#pragma once

// Keeps a widget window on the desktop: it becomes owned by the top-level
// window that hosts the desktop's icon view, and an owned window always
// stays above its owner.

#include <windows.h>

namespace tavoru::win32 {

// Called right after the widget window is created, and again when the shell
// has restarted: the old owner went with the old shell. Failures leave the
// window as it was and are not reported.
void attach_widget_to_desktop(HWND widget);

// The message a restarted shell sends every top-level window
// ("TaskbarCreated"); 0 when it cannot be registered.
UINT shell_restart_message();

}  // namespace tavoru::win32
