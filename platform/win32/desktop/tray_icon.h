#pragma once

// The notification-area icon with its menu, and the balloon notifications it
// shows.

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/api.h"

namespace tavoru::win32 {

// What the notification area sends to the icon's window about pointer
// events; the lParam is the mouse message.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;

// How the icon reaches the notification area: the shell's call, which fails
// while the taskbar is not there yet or too busy to answer, and how often an
// icon it did not take is offered again.
struct NotificationArea {
  std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)> notify = Shell_NotifyIconW;
  std::chrono::milliseconds retry_every{5000};
};

class TrayIcon {
 public:
  // Makes the icon's window and menu and adds the icon. Call it on the thread
  // that dispatches messages: clicks and menu choices reach the settings'
  // handlers there. An icon the notification area does not take is added
  // later: when the taskbar announces itself, and on a timer until then.
  static base::Result<std::unique_ptr<TrayIcon>> create(platform::TraySettings settings,
                                                        NotificationArea area = {});
  // Removes the icon.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // A balloon from the icon. Title and body are cut, at a character
  // boundary, to what the system's fields hold (63 and 255 UTF-16 units).
  base::Status show_balloon(const std::string& title, const std::string& body);
  // Called when the user clicks a balloon (NIN_BALLOONUSERCLICK).
  void on_balloon_click(std::function<void()> handler) { on_balloon_click_ = std::move(handler); }

  // The window that receives the icon's notifications.
  HWND message_window() const { return window_; }
  // Whether the notification area holds the icon now.
  bool shown() const { return shown_; }

 private:
  TrayIcon(platform::TraySettings settings, NotificationArea area);
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  NOTIFYICONDATAW icon_data(UINT flags) const;
  void add();
  void on_notification(UINT mouse_message);
  void show_menu();

  platform::TraySettings settings_;
  std::function<void()> on_balloon_click_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  HMENU menu_ = nullptr;
  UINT taskbar_created_ = 0;
  NotificationArea area_;
  bool shown_ = false;
};

}  // namespace tavoru::win32
