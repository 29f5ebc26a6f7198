#include "platform/win32/desktop/instance_guard.h"

#include <cstdint>

#include "platform/win32/system/process_context.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {
namespace {

void hand_over(HWND running, const ForegroundGrant& grant) {
  DWORD process = 0;
  GetWindowThreadProcessId(running, &process);
  // Lets the running instance bring its main window to the front.
  if (process != 0 && grant) grant(process);

  std::string payload = base::encode_handoff_payload(current_directory(), command_line_arguments());
  COPYDATASTRUCT copy{};
  copy.dwData = static_cast<ULONG_PTR>(base::kHandoffKindNul);
  copy.cbData = static_cast<DWORD>(payload.size());
  copy.lpData = payload.empty() ? nullptr : payload.data();
  // Delivered, refused or timed out: the later start ends all the same.
  SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL,
                      static_cast<UINT>(base::kHandoffPolicy.send_timeout.count()), nullptr);
}

}  // namespace

InstanceGuard::InstanceGuard(HANDLE mutex, const base::InstanceNames& names, HandoffHandler on_handoff)
    : mutex_(mutex), on_handoff_(std::move(on_handoff)) {
  const std::wstring class_name = to_wide(names.window_class);
  const std::wstring title = to_wide(names.window_title);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name.c_str();
  if (RegisterClassExW(&window_class) == 0) return;
  window_class_ = class_name;
  // A top-level window, not a message-only one: FindWindowW does not see
  // message-only windows. It is never shown, never activates and keeps out
  // of the taskbar.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, class_name.c_str(), title.c_str(), WS_POPUP, 0, 0, 0,
                            0, nullptr, nullptr, window_class.hInstance, this);
}

InstanceGuard::~InstanceGuard() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (!window_class_.empty()) UnregisterClassW(window_class_.c_str(), GetModuleHandleW(nullptr));
  if (mutex_ != nullptr) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

LRESULT CALLBACK InstanceGuard::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_COPYDATA) {
    const auto* guard = reinterpret_cast<const InstanceGuard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (guard != nullptr && copy != nullptr) {
      auto handoff = base::decode_handoff(copy->dwData, static_cast<const std::uint8_t*>(copy->lpData),
                                         copy->lpData == nullptr ? 0 : copy->cbData);
      if (handoff) guard->deliver(std::move(*handoff));
    }
    // Every kind is acknowledged, the unknown ones too.
    return TRUE;
  } else if (message == WM_CLOSE) {
    // The window lives until the guard ends; the request goes to the program.
    const auto* guard = reinterpret_cast<const InstanceGuard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (guard != nullptr) guard->request_exit();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void InstanceGuard::deliver(base::Handoff handoff) const {
  if (!on_handoff_) return;
  try {
    on_handoff_(std::move(handoff));
  } catch (...) {
    // Nothing may unwind into the system's message dispatch.
  }
}

void InstanceGuard::request_exit() const {
  if (!on_exit_request_) return;
  try {
    on_exit_request_();
  } catch (...) {
    // Nothing may unwind into the system's message dispatch.
  }
}

std::unique_ptr<InstanceGuard> acquire_instance(std::string_view identifier, HandoffHandler on_handoff,
                                                const ForegroundGrant& grant) {
  const base::InstanceNames names = base::instance_names(identifier);
  const std::wstring mutex_name = to_wide(names.lock);
  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name.c_str());
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    const std::wstring class_name = to_wide(names.window_class);
    const std::wstring title = to_wide(names.window_title);
    HWND running = nullptr;
    const bool found = base::find_running_instance(
        [&] {
          running = FindWindowW(class_name.c_str(), title.c_str());
          return running != nullptr;
        },
        [](std::chrono::milliseconds pause) { Sleep(static_cast<DWORD>(pause.count())); });
    if (found) hand_over(running, grant);
    return nullptr;
  }
  // A failed creation counts as being the running instance as well.
  return std::make_unique<InstanceGuard>(mutex, names, std::move(on_handoff));
}

}  // namespace tavoru::win32
