#pragma once

// The notification-area icon with its menu, and the balloon notifications it
// shows.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "platform/api.h"

namespace tavoru::win32 {

// What the notification area sends to the icon's window about pointer
// events; the lParam is the mouse message.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;

class TrayIcon {
 public:
  // Adds the icon. Call it on the thread that dispatches messages: clicks and
  // menu choices reach the settings' handlers there.
  static base::Result<std::unique_ptr<TrayIcon>> create(platform::TraySettings settings);
  // Removes the icon.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // A balloon from the icon. Title and body are cut, at a character
  // boundary, to what the system's fields hold (63 and 255 UTF-16 units).
  base::Status show_balloon(const std::string& title, const std::string& body);

  // The window that receives the icon's notifications.
  HWND message_window() const { return window_; }

 private:
  explicit TrayIcon(platform::TraySettings settings);
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  NOTIFYICONDATAW icon_data(UINT flags) const;
  bool add();
  void on_notification(UINT mouse_message);
  void show_menu();

  platform::TraySettings settings_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  HMENU menu_ = nullptr;
  UINT taskbar_created_ = 0;
};

}  // namespace tavoru::win32
