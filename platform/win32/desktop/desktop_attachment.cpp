#include "platform/win32/desktop/desktop_attachment.h"

namespace tavoru::win32 {
namespace {

// Asks the program manager to arrange its worker windows behind the icons.
constexpr UINT kSpawnWorkerMessage = 0x052C;
constexpr UINT kSpawnWorkerTimeoutMs = 1000;

BOOL CALLBACK find_desktop_icon_host(HWND window, LPARAM slot) {
  if (FindWindowExW(window, nullptr, L"SHELLDLL_DefView", nullptr) == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(slot) = window;
  return FALSE;
}

}  // namespace

void attach_widget_to_desktop(HWND widget) {
  HWND progman = FindWindowW(L"Progman", nullptr);
  if (progman != nullptr) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(progman, kSpawnWorkerMessage, 0, 0, SMTO_NORMAL, kSpawnWorkerTimeoutMs, &ignored);
  }
  HWND icon_host = nullptr;
  EnumWindows(find_desktop_icon_host, reinterpret_cast<LPARAM>(&icon_host));
  HWND owner = icon_host != nullptr ? icon_host : progman;
  if (owner != nullptr) SetWindowLongPtrW(widget, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

UINT shell_restart_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

}  // namespace tavoru::win32
