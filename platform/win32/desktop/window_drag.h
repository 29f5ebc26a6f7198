#pragma once

// A frameless window has no caption to drag, and the web view's windows, in
// the engine's process, take every click on it. While Alt is held, a drag
// with the primary button moves the window instead, as window managers
// offer on Linux: a low-level mouse hook sees the press before the engine.
// The window follows the pointer; the press and the release never reach the
// page.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "base/result.h"

namespace tavoru::win32 {

class WindowDrag {
 public:
  // Watches the pointer for `window` on the calling thread, which must
  // dispatch messages; `dropped` runs after each drag.
  static base::Result<std::unique_ptr<WindowDrag>> start(HWND window, std::function<void()> dropped);
  ~WindowDrag();
  WindowDrag(const WindowDrag&) = delete;
  WindowDrag& operator=(const WindowDrag&) = delete;

  // Whether a drag is under way: the window's moves are not yet the
  // user's last word.
  bool dragging() const { return grabbed_.has_value(); }

 private:
  WindowDrag(HWND window, std::function<void()> dropped);
  static LRESULT CALLBACK on_hook(int code, WPARAM message, LPARAM data);
  // Whether the event is taken from everyone else.
  bool take(WPARAM message, POINT pointer);

  HWND window_;
  std::function<void()> dropped_;
  // The pointer's offset from the window's corner when it was grabbed.
  std::optional<POINT> grabbed_;
};

}  // namespace tavoru::win32
