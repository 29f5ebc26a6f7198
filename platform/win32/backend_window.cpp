#include "platform/win32/backend_window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/win32/desktop/desktop_attachment.h"
#include "platform/win32/desktop/logical_place.h"
#include "platform/win32/desktop/monitors.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/system/system_error.h"
#include "platform/win32/system/timers.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {

namespace {

constexpr const wchar_t* kWindowClass = L"app.tavoru.windows-web";

bool register_class() {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TAVORU_APPLICATION_ICON));
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

DWORD style_of(const platform::WindowSettings& settings) {
  if (!settings.decorations) return WS_POPUP;
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!settings.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return style;
}

DWORD extended_style_of(const platform::WindowSettings& settings) {
  DWORD style = 0;
  if (settings.skip_taskbar) style |= WS_EX_TOOLWINDOW;
  // An unfocused window is only shown without activation (show()); it stays
  // focusable, so that a click or Alt+Tab gives it the keyboard (and Alt+F4).
  // The view draws through the compositor; a window without a redirection
  // surface lets the desktop show where the page draws nothing.
  if (settings.transparent) style |= WS_EX_NOREDIRECTIONBITMAP;
  return style;
}

int scaled(double logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

// Where the window starts: its outer size in physical pixels, for the
// settings' logical inner size at the monitor where it will be, and its
// corner, or CW_USEDEFAULT for both when the system places it.
struct Placement {
  int x;
  int y;
  int width;
  int height;
};

Placement initial_placement(const platform::WindowSettings& settings, DWORD style, DWORD extended) {
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  std::optional<PhysicalPlace> place;
  if (settings.position) {
    place = physical_place(*settings.position, settings.inner_size, all_monitors());
    // A corner on no monitor stays where it was asked for, at the scale of
    // the monitor nearest to it.
    const POINT corner = place ? POINT{place->corner.x, place->corner.y}
                               : POINT{std::lround(settings.position->x), std::lround(settings.position->y)};
    monitor = MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST);
  }
  const double scale = monitor_scale(monitor);
  RECT rectangle{0, 0, scaled(settings.inner_size.width, scale), scaled(settings.inner_size.height, scale)};
  AdjustWindowRectExForDpi(&rectangle, style, FALSE, extended, static_cast<UINT>(std::lround(scale * 96)));
  const int width = rectangle.right - rectangle.left;
  const int height = rectangle.bottom - rectangle.top;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (place) {
    x = place->corner.x;
    y = place->corner.y;
  } else if (settings.position) {
    x = scaled(settings.position->x, scale);
    y = scaled(settings.position->y, scale);
  } else if (settings.centered) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    x = info.rcWork.left + (info.rcWork.right - info.rcWork.left - width) / 2;
    y = info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - height) / 2;
  }
  return Placement{x, y, width, height};
}

constexpr const char* kNoWindow = "the window no longer exists";

// Retries of a view that fails before the window that must have one gives up.
constexpr unsigned kEssentialRetries = 5;
// The longest wait between retries of a view.
constexpr std::chrono::milliseconds kLongestRetryWait = std::chrono::minutes(1);

base::Status no_window() { return base::Status::failure(kNoWindow); }

}  // namespace

BackendWindow::BackendWindow(platform::WindowSettings settings, Owner owner)
    : settings_(std::move(settings)), owner_(std::move(owner)) {}

base::Result<std::shared_ptr<BackendWindow>> BackendWindow::create(platform::WindowSettings settings, Owner owner) {
  using Made = base::Result<std::shared_ptr<BackendWindow>>;
  if (!register_class()) return Made::failure("window class: " + describe_system_error(GetLastError()));
  std::shared_ptr<BackendWindow> window(new BackendWindow(std::move(settings), std::move(owner)));
  const auto& s = window->settings_;
  const DWORD style = style_of(s);
  const DWORD extended = extended_style_of(s);
  const Placement place = initial_placement(s, style, extended);
  const std::wstring title = to_wide(s.title);
  window->window_ = CreateWindowExW(extended, kWindowClass, title.c_str(), style, place.x, place.y, place.width,
                                    place.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window->window_) return Made::failure("window: " + describe_system_error(GetLastError()));
  SetWindowLongPtrW(window->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
  SetWindowLongPtrW(window->window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BackendWindow::window_procedure));

  webview2::ViewSettings view;
  view.transparent = s.transparent;
  view.browser_keys = s.browser_keys;
  view.context_menu = s.context_menu;
  view.zoom = s.zoom;
  view.on_zoom_changed = s.on_zoom_changed;
  // A frameless window is dragged by what the page marks as its title bar.
  view.drag_regions = !s.decorations;
  view.for_new_window = window->owner_.popup;
  view.on_new_window = s.on_new_window;
  view.local_content = window->owner_.local_content;
  view.page = s.page;
  view.dialogs = window->owner_.dialogs;
  view.dialog_origins = window->owner_.dialog_origins;
  view.clipboard_origins = window->owner_.clipboard_origins;
  view.page_app = window->owner_.page_app;
  std::weak_ptr<BackendWindow> weak = window;
  view.on_call = [weak](webview2::FrameCall call) {
    if (const auto alive = weak.lock(); alive && alive->owner_.on_call) {
      alive->owner_.on_call(std::move(call), alive->settings_.label);
    }
  };
  view.open_popup = [weak](ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request) {
    if (const auto alive = weak.lock(); alive && alive->owner_.open_popup) {
      alive->owner_.open_popup(std::move(request), alive->settings_.on_new_window, alive->settings_.page);
    }
  };
  if (window->owner_.popup) {
    // Only a pop-up is the page's own: the program's windows keep their
    // titles and close only at the program's word.
    view.on_title = [weak](const std::wstring& page_title) {
      if (const auto alive = weak.lock(); alive && alive->window_) SetWindowTextW(alive->window_, page_title.c_str());
    };
    view.on_page_close = [weak] {
      if (const auto alive = weak.lock()) alive->destroy();
    };
  }
  view.on_failed = [weak](HRESULT result) {
    if (const auto alive = weak.lock()) alive->view_failed(result);
  };
  view.on_engine_lost = [weak] {
    if (const auto alive = weak.lock()) alive->engine_lost();
  };
  if (s.on_page_load) {
    view.on_page_load = [weak](platform::PageLoadOutcome outcome, const std::wstring& uri) {
      const auto alive = weak.lock();
      if (!alive || !alive->settings_.on_page_load) return;
      alive->settings_.on_page_load(*alive, platform::PageLoad{outcome, to_utf8(uri)});
    };
  }
  window->view_ = webview2::WebViewHost::create(window->owner_.environment.get(), window->window_, std::move(view));
  if (!s.url.empty()) window->view_->navigate(s.url);
  window->count_view_made();
  if (s.visible) window->show().drop();
  return window;
}

BackendWindow::~BackendWindow() { destroy(); }

void BackendWindow::destroy() {
  closing_ = true;
  if (view_) view_->close();
  if (!window_) return;
  HWND window = std::exchange(window_, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  if (owner_.on_destroyed) owner_.on_destroyed(settings_.label);
}

void BackendWindow::count_view_made() {
  std::weak_ptr<BackendWindow> weak = weak_from_this();
  view_->when_ready([weak](ICoreWebView2&) {
    if (const auto alive = weak.lock()) {
      alive->view_made_ = true;
      alive->failures_ = 0;
    }
  });
}

// The engine ends a creation with E_ABORT when the window goes away under it:
// nothing to mend while the window closes, a retry at any other time.
void BackendWindow::view_failed(HRESULT result) {
  if (closing_ || !window_) return;
  std::weak_ptr<BackendWindow> weak = weak_from_this();
  if (owner_.popup) {
    // Not from inside the engine's callback: the window and its view go.
    run_later(std::chrono::milliseconds(0), [weak] {
      const auto alive = weak.lock();
      if (!alive || alive->closing_) return;
      if (alive->owner_.on_popup_failed) alive->owner_.on_popup_failed();
      alive->destroy();
    });
    return;
  }
  ++failures_;
  if (owner_.essential && !view_made_ && failures_ > kEssentialRetries) {
    if (owner_.on_start_failed) owner_.on_start_failed(result);
    return;
  }
  auto wait = owner_.first_retry;
  for (unsigned doubled = 1; doubled < failures_ && wait < kLongestRetryWait; ++doubled) wait *= 2;
  run_later(std::min(wait, kLongestRetryWait), [weak] {
    if (const auto alive = weak.lock()) alive->renew_view();
  });
}

// The browser process ended: every view of it is closed for good.
void BackendWindow::engine_lost() {
  if (closing_ || !window_) return;
  // Not from inside the engine's callback: the view it came from goes.
  run_later(std::chrono::milliseconds(0), [weak = weak_from_this()] {
    const auto alive = weak.lock();
    if (!alive || alive->closing_ || !alive->window_) return;
    // A pop-up's tie to its opener cannot be made again.
    if (alive->owner_.popup) {
      alive->destroy();
      return;
    }
    // The program's limit on bringing a page back holds for this end too.
    const auto& gone = alive->settings_.page.on_page_gone;
    if (gone && gone() != platform::PageGoneDecision::Reload) return;
    alive->renew_view();
  });
}

void BackendWindow::renew_view() {
  if (closing_ || !window_ || !view_) return;
  std::weak_ptr<BackendWindow> weak = weak_from_this();
  auto restart = [weak](HRESULT result, ComPtr<ICoreWebView2Environment> environment) {
    const auto alive = weak.lock();
    if (!alive || alive->closing_ || !alive->window_) return;
    if (FAILED(result) || !environment) {
      alive->view_failed(FAILED(result) ? result : E_POINTER);
      return;
    }
    alive->owner_.environment = environment;
    alive->view_->restart(std::move(environment));
    alive->count_view_made();
  };
  if (owner_.renew_environment) {
    owner_.renew_environment(owner_.environment, std::move(restart));
  } else {
    restart(S_OK, owner_.environment);
  }
}

LRESULT CALLBACK BackendWindow::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<BackendWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  try {
    return self->handle(message, wparam, lparam);
  } catch (...) {
    // Nothing may unwind into the system's message dispatch.
    return DefWindowProcW(window, message, wparam, lparam);
  }
}

LRESULT BackendWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (on_desktop_ && message == shell_restart_message() && message != 0) {
    attach_widget_to_desktop(window_);
    return 0;
  }
  if (!settings_.decorations) {
    if (const auto handled = handle_title_bar(message, wparam, lparam)) return *handled;
  }
  switch (message) {
    case WM_CLOSE: {
      const auto keep_alive = shared_from_this();
      platform::WindowEvent event(platform::WindowEventKind::CloseRequested);
      emit(event);
      if (!event.close_cancelled()) destroy();
      return 0;
    }
    case WM_MOVE: {
      if (view_) view_->parent_moved();
      // During a drag the place is not yet the user's last word.
      if (moving_) break;
      platform::WindowEvent event(platform::WindowEventKind::Moved);
      emit(event);
      break;
    }
    case WM_MOVING:
      if (view_) view_->parent_moved();
      break;
    case WM_ENTERSIZEMOVE:
      moving_ = true;
      break;
    case WM_EXITSIZEMOVE: {
      if (!std::exchange(moving_, false)) break;
      platform::WindowEvent event(platform::WindowEventKind::Moved);
      emit(event);
      break;
    }
    case WM_DESTROY:
      closing_ = true;
      break;
    case WM_SIZE:
      if (view_) view_->fit_to_parent();
      break;
    case WM_SHOWWINDOW:
      if (view_) view_->set_visible(wparam != 0);
      break;
    case WM_SETFOCUS:
      // Activation puts the focus on the window itself; the view takes it
      // from there (or once it arrives).
      if (view_) view_->focus();
      break;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETMINMAXINFO:
      if (settings_.min_inner_size) {
        const UINT dpi = GetDpiForWindow(window_);
        RECT minimum{0, 0, scaled(settings_.min_inner_size->width, dpi / 96.0),
                     scaled(settings_.min_inner_size->height, dpi / 96.0)};
        AdjustWindowRectExForDpi(&minimum, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)), dpi);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = POINT{minimum.right - minimum.left, minimum.bottom - minimum.top};
        return 0;
      }
      break;
    case WM_WINDOWPOSCHANGING:
      if (settings_.always_on_bottom) reinterpret_cast<WINDOWPOS*>(lparam)->hwndInsertAfter = HWND_BOTTOM;
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// A frameless window's title bar is what the page marks with `app-region:
// drag`, which the engine makes act as one (ICoreWebView2Settings9), or the
// band above the view where the runtime cannot. A title bar here drags the
// window and does nothing else: the engine's title-bar menu on a right click
// and maximising on a double click would give a desktop widget a window's
// controls.
std::optional<LRESULT> BackendWindow::handle_title_bar(UINT message, WPARAM wparam, LPARAM lparam) {
  // The undocumented message by which the shell and the engine open a
  // window's menu at a point.
  constexpr UINT kPopUpWindowMenu = 0x0313;
  switch (message) {
    case WM_NCHITTEST: {
      const int band = view_ ? view_->drag_band() : 0;
      POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (band > 0 && ScreenToClient(window_, &at) && at.y >= 0 && at.y < band) return HTCAPTION;
      return std::nullopt;
    }
    case WM_SETCURSOR:
      if (LOWORD(lparam) != HTCAPTION) return std::nullopt;
      SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
      return TRUE;
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_CONTEXTMENU:
    case kPopUpWindowMenu:
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_MAXIMIZE:
        case SC_SIZE:
        case SC_KEYMENU:
        case SC_MOUSEMENU:
          return 0;
        default:
          return std::nullopt;
      }
    case WM_INITMENUPOPUP:
      // The window's own menu, however it was opened, closes at once.
      if (HIWORD(lparam) != 0) EndMenu();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void BackendWindow::emit(platform::WindowEvent& event) {
  const auto listeners = listeners_;  // a listener may add another
  for (const auto& listener : listeners) listener(*this, event);
}

base::Status BackendWindow::show() {
  if (!window_) return no_window();
  ShowWindow(window_, settings_.focused ? SW_SHOW : SW_SHOWNOACTIVATE);
  return base::Status::success();
}

base::Status BackendWindow::hide() {
  if (!window_) return no_window();
  ShowWindow(window_, SW_HIDE);
  return base::Status::success();
}

base::Status BackendWindow::unminimize() {
  if (!window_) return no_window();
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  return base::Status::success();
}

base::Status BackendWindow::minimize() {
  if (!window_) return no_window();
  ShowWindow(window_, SW_SHOWMINNOACTIVE);
  return base::Status::success();
}

base::Status BackendWindow::set_focus() {
  if (!window_) return no_window();
  if (!SetForegroundWindow(window_)) return base::Status::failure("the system kept the foreground elsewhere");
  if (view_) view_->focus();
  return base::Status::success();
}

base::Result<bool> BackendWindow::is_visible() {
  if (!window_) return base::Result<bool>::failure(kNoWindow);
  return IsWindowVisible(window_) != FALSE;
}

base::Result<platform::PhysicalPosition> BackendWindow::outer_position() {
  RECT rectangle{};
  if (!window_ || !GetWindowRect(window_, &rectangle)) {
    return base::Result<platform::PhysicalPosition>::failure(kNoWindow);
  }
  return platform::PhysicalPosition{rectangle.left, rectangle.top};
}

base::Result<double> BackendWindow::scale_factor() {
  if (!window_) return base::Result<double>::failure(kNoWindow);
  const UINT dpi = GetDpiForWindow(window_);
  return dpi == 0 ? 1.0 : dpi / 96.0;
}

base::Status BackendWindow::navigate(const std::string& url) {
  if (!window_) return no_window();
  view_->navigate(url);
  return base::Status::success();
}

base::Status BackendWindow::eval(const std::string& script) {
  if (!window_) return no_window();
  view_->eval(script);
  return base::Status::success();
}

base::Status BackendWindow::show_error_page(const std::string& html) {
  if (!window_) return no_window();
  view_->show_html(html);
  return base::Status::success();
}

void BackendWindow::add_event_listener(platform::WindowEventListener listener) {
  listeners_.push_back(std::move(listener));
}

base::Status BackendWindow::attach_to_desktop() {
  if (!window_) return no_window();
  attach_widget_to_desktop(window_);
  on_desktop_ = true;
  return base::Status::success();
}

}  // namespace tavoru::win32
