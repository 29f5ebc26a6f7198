#include "platform/win32/desktop/tray_icon.h"

#include <shellapi.h>

#include <cwchar>

#include "platform/win32/desktop/default_icon.h"
#include "platform/win32/system/system_error.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TavoruTrayWindow";
constexpr UINT kIconId = 1;
constexpr UINT_PTR kRetryTimer = 1;

template <std::size_t N>
void copy_text(wchar_t (&field)[N], std::wstring_view text) {
  const std::wstring_view fitting = fit_utf16(text, N - 1);
  std::wmemcpy(field, fitting.data(), fitting.size());
  field[fitting.size()] = L'\0';
}

// Menu texts mark a mnemonic with "&"; a text shows as written with each one
// doubled.
std::wstring menu_text(const std::string& text) {
  std::wstring escaped;
  for (const wchar_t c : to_wide(text)) {
    escaped += c;
    if (c == L'&') escaped += L'&';
  }
  return escaped;
}

std::optional<platform::TrayIconEvent> icon_event(UINT mouse_message) {
  using Kind = platform::TrayIconEvent::Kind;
  using platform::ButtonState;
  using platform::MouseButton;
  switch (mouse_message) {
    case WM_LBUTTONDOWN: return platform::TrayIconEvent{Kind::Click, MouseButton::Left, ButtonState::Down};
    case WM_LBUTTONUP: return platform::TrayIconEvent{Kind::Click, MouseButton::Left, ButtonState::Up};
    case WM_RBUTTONDOWN: return platform::TrayIconEvent{Kind::Click, MouseButton::Right, ButtonState::Down};
    case WM_RBUTTONUP: return platform::TrayIconEvent{Kind::Click, MouseButton::Right, ButtonState::Up};
    case WM_MBUTTONDOWN: return platform::TrayIconEvent{Kind::Click, MouseButton::Middle, ButtonState::Down};
    case WM_MBUTTONUP: return platform::TrayIconEvent{Kind::Click, MouseButton::Middle, ButtonState::Up};
    case WM_LBUTTONDBLCLK: return platform::TrayIconEvent{Kind::DoubleClick, MouseButton::Left, ButtonState::Up};
    case WM_RBUTTONDBLCLK: return platform::TrayIconEvent{Kind::DoubleClick, MouseButton::Right, ButtonState::Up};
    case WM_MBUTTONDBLCLK: return platform::TrayIconEvent{Kind::DoubleClick, MouseButton::Middle, ButtonState::Up};
    default: return std::nullopt;
  }
}

bool register_window_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

TrayIcon::TrayIcon(platform::TraySettings settings, NotificationArea area)
    : settings_(std::move(settings)), area_(std::move(area)) {}

base::Result<std::unique_ptr<TrayIcon>> TrayIcon::create(platform::TraySettings settings, NotificationArea area) {
  using Created = base::Result<std::unique_ptr<TrayIcon>>;
  std::unique_ptr<TrayIcon> tray(new TrayIcon(std::move(settings), std::move(area)));
  if (!register_window_class()) return Created::failure("tray window class: " + describe_system_error(GetLastError()));
  // A hidden top-level window rather than a message-only one: the menu needs
  // a window that can come to the foreground.
  tray->window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  if (tray->window_ == nullptr) return Created::failure("tray window: " + describe_system_error(GetLastError()));
  SetWindowLongPtrW(tray->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tray.get()));
  SetWindowLongPtrW(tray->window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_procedure));

  tray->menu_ = CreatePopupMenu();
  if (tray->menu_ == nullptr) return Created::failure("tray menu: " + describe_system_error(GetLastError()));
  for (std::size_t i = 0; i < tray->settings_.menu.size(); ++i) {
    const auto& entry = tray->settings_.menu[i];
    if (!AppendMenuW(tray->menu_, MF_STRING, i + 1,
                     menu_text(entry.text).c_str())) {
      return Created::failure("tray menu entry \"" + entry.id + "\": " + describe_system_error(GetLastError()));
    }
  }
  // The executable's own icon; without one the item goes without an image.
  tray->icon_ = load_small_application_icon();
  // The shell announces a (re)started taskbar with this message; the icon
  // is then added again.
  tray->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  tray->add();
  return tray;
}

TrayIcon::~TrayIcon() {
  if (window_ != nullptr) {
    KillTimer(window_, kRetryTimer);
    if (shown_) {
      NOTIFYICONDATAW data = icon_data(0);
      area_.notify(NIM_DELETE, &data);
    }
    DestroyWindow(window_);
  }
  if (menu_ != nullptr) DestroyMenu(menu_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

NOTIFYICONDATAW TrayIcon::icon_data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kIconId;
  data.uFlags = flags;
  return data;
}

void TrayIcon::add() {
  NOTIFYICONDATAW data = icon_data(NIF_MESSAGE | NIF_TIP | (icon_ != nullptr ? NIF_ICON : 0));
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon_;
  copy_text(data.szTip, to_wide(settings_.tooltip));
  // An add that timed out may still have reached the taskbar, and a second
  // add of the same icon fails: an icon the area already has takes the
  // modification instead.
  shown_ = area_.notify(NIM_ADD, &data) != FALSE || area_.notify(NIM_MODIFY, &data) != FALSE;
  if (shown_) {
    KillTimer(window_, kRetryTimer);
  } else {
    SetTimer(window_, kRetryTimer, static_cast<UINT>(area_.retry_every.count()), nullptr);
  }
}

base::Status TrayIcon::show_balloon(const std::string& title, const std::string& body) {
  NOTIFYICONDATAW data = icon_data(NIF_INFO);
  copy_text(data.szInfoTitle, to_wide(title));
  // An empty text would take a balloon away instead of showing one.
  copy_text(data.szInfo, body.empty() ? std::wstring(L" ") : to_wide(body));
  data.dwInfoFlags = NIIF_NONE;
  if (!shown_) return base::Status::failure("the notification area has not taken the tray icon yet");
  if (!area_.notify(NIM_MODIFY, &data)) {
    return base::Status::failure("the notification area did not show the balloon");
  }
  return base::Status::success();
}

LRESULT CALLBACK TrayIcon::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* tray = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (tray != nullptr) {
    if (message == kTrayCallbackMessage && wparam == kIconId) {
      try {
        tray->on_notification(static_cast<UINT>(lparam));
      } catch (...) {
        // Nothing may unwind into the system's message dispatch.
      }
      return 0;
    }
    if ((message == tray->taskbar_created_ && message != 0) || (message == WM_TIMER && wparam == kRetryTimer)) {
      tray->add();
      return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void TrayIcon::on_notification(UINT mouse_message) {
  if (mouse_message == NIN_BALLOONUSERCLICK) {
    if (on_balloon_click_) {
      const auto clicked = on_balloon_click_;  // it may end the icon
      clicked();
    }
    return;
  }
  const auto event = icon_event(mouse_message);
  if (!event) return;
  const bool opens_menu =
      event->kind == platform::TrayIconEvent::Kind::Click && event->state == platform::ButtonState::Up &&
      (event->button == platform::MouseButton::Right ||
       (event->button == platform::MouseButton::Left && settings_.menu_on_left_click));
  if (settings_.on_icon_event) settings_.on_icon_event(*event);
  if (opens_menu) show_menu();
}

void TrayIcon::show_menu() {
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks
  // elsewhere.
  SetForegroundWindow(window_);
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu_, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, window_, nullptr));
  PostMessageW(window_, WM_NULL, 0, 0);
  if (chosen == 0 || chosen > settings_.menu.size() || !settings_.on_menu) return;
  // The handler may end the application: nothing of this object is used
  // after it.
  const std::string id = settings_.menu[chosen - 1].id;
  const auto on_menu = settings_.on_menu;
  on_menu(id);
}

}  // namespace tavoru::win32
