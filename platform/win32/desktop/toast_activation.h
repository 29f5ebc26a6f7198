#pragma once

// Clicks on the program's toasts, in the banner or in the notification
// centre. A desktop program without a package learns of them through a COM
// class of its own (INotificationActivationCallback), named by the
// CustomActivator of its AppUserModelID's registration; the same class's
// LocalServer32 lets the system start the program for a click that comes
// after it has ended.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

namespace tavoru::win32 {

// The program's activator class, which the installer registers too.
CLSID toast_activator_class();

struct ToastRegistration {
  std::wstring app_id;        // the AppUserModelID
  std::wstring display_name;  // shown on the toasts
  std::filesystem::path icon;  // an image file; empty: none named
  std::filesystem::path executable;  // started for a click while the program is not running
  CLSID activator{};
};

// HKCU\Software\Classes\AppUserModelId\<id> (DisplayName, IconUri,
// CustomActivator) and HKCU\Software\Classes\CLSID\{activator}\LocalServer32.
// Written where they are missing or name a server executable that no longer
// exists; an installed program's own registration is left as it is.
base::Status register_toast_activation(const ToastRegistration& registration);

// A click's arguments: a button's own, or none for the toast's body.
using ToastClick = std::function<void(const std::wstring& arguments)>;

// The class object for clicks, registered with COM while it lives. `on_click`
// runs on the registering thread, from its message loop, after COM's call
// has returned. Call on an apartment-threaded COM thread that dispatches
// messages.
class ToastActivator {
 public:
  static base::Result<std::unique_ptr<ToastActivator>> start(const CLSID& activator, ToastClick on_click);
  ~ToastActivator();
  ToastActivator(const ToastActivator&) = delete;
  ToastActivator& operator=(const ToastActivator&) = delete;

 private:
  ToastActivator(DWORD cookie, std::shared_ptr<ToastClick> on_click)
      : cookie_(cookie), on_click_(std::move(on_click)) {}
  DWORD cookie_ = 0;
  std::shared_ptr<ToastClick> on_click_;
};

}  // namespace tavoru::win32
