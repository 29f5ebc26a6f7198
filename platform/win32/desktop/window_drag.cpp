#include "platform/win32/desktop/window_drag.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win32/system/system_error.h"

namespace tavoru::win32 {

namespace {

// One hook for the thread's drags: the hook procedure is not told which
// hook it runs for.
thread_local std::vector<WindowDrag*> t_drags;
thread_local HHOOK t_hook = nullptr;

bool alt_held() { return GetAsyncKeyState(VK_MENU) < 0; }

// The hook sees every pointer event of the session, nearly all of them moves
// with no drag under way: those pass on without a look at the drags.
bool may_take(WPARAM message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return true;
    case WM_MOUSEMOVE: return std::ranges::any_of(t_drags, &WindowDrag::dragging);
    default: return false;
  }
}

}  // namespace

WindowDrag::WindowDrag(HWND window, std::function<void()> dropped) : window_(window), dropped_(std::move(dropped)) {}

base::Result<std::unique_ptr<WindowDrag>> WindowDrag::start(HWND window, std::function<void()> dropped) {
  using Started = base::Result<std::unique_ptr<WindowDrag>>;
  if (t_hook == nullptr) {
    t_hook = SetWindowsHookExW(WH_MOUSE_LL, &WindowDrag::on_hook, GetModuleHandleW(nullptr), 0);
    if (t_hook == nullptr) return Started::failure("mouse hook: " + describe_system_error(GetLastError()));
  }
  std::unique_ptr<WindowDrag> drag(new WindowDrag(window, std::move(dropped)));
  t_drags.push_back(drag.get());
  return drag;
}

WindowDrag::~WindowDrag() {
  std::erase(t_drags, this);
  if (t_drags.empty() && t_hook != nullptr) UnhookWindowsHookEx(std::exchange(t_hook, nullptr));
}

LRESULT CALLBACK WindowDrag::on_hook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && may_take(message)) {
    try {
      const POINT pointer = reinterpret_cast<const MSLLHOOKSTRUCT*>(data)->pt;
      const auto drags = t_drags;  // a drop handler may end a drag
      for (WindowDrag* drag : drags) {
        if (std::ranges::find(t_drags, drag) != t_drags.end() && drag->take(message, pointer)) return 1;
      }
    } catch (...) {
      // Nothing may unwind into the system's input delivery.
    }
  }
  return CallNextHookEx(nullptr, code, message, data);
}

bool WindowDrag::take(WPARAM message, POINT pointer) {
  const auto follow = [&] {
    SetWindowPos(window_, nullptr, pointer.x - grabbed_->x, pointer.y - grabbed_->y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (grabbed_ || !alt_held() || !IsWindowVisible(window_)) return false;
      // The engine's windows are children of the window, in another process.
      HWND under = WindowFromPoint(pointer);
      RECT corner{};
      if (under == nullptr || GetAncestor(under, GA_ROOT) != window_ || !GetWindowRect(window_, &corner)) return false;
      grabbed_ = POINT{pointer.x - corner.left, pointer.y - corner.top};
      return true;
    }
    case WM_MOUSEMOVE:
      // The pointer itself must move on: a taken move would hold it still.
      if (grabbed_) follow();
      return false;
    case WM_LBUTTONUP: {
      if (!grabbed_) return false;
      follow();
      grabbed_.reset();
      if (dropped_) dropped_();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tavoru::win32
