#pragma once

// Windows' own notifications (toasts) for a desktop program. They appear
// under the program's AppUserModelID, which its Start-menu shortcut carries
// (the installer sets it there), its registration under the user's classes
// names (toast_activation.h) and the process takes for itself at start;
// where the system knows the id from neither, it shows none.

#include <windows.h>
#include <inspectable.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/win32/system/com_ptr.h"

namespace tavoru::win32 {

namespace toast_abi {
struct IToastNotifier;
}

// How Windows Runtime classes are reached: RoGetActivationFactory and
// RoActivateInstance, by class name.
struct RuntimeClasses {
  std::function<HRESULT(const wchar_t* class_name, REFIID id, void** factory)> factory;
  std::function<HRESULT(const wchar_t* class_name, IInspectable** instance)> activate;
};
RuntimeClasses system_runtime_classes();

// A button on a toast: a click on it activates the program with
// `arguments` (a click on the toast's body, with none).
struct ToastButton {
  std::string label;
  std::string arguments;
};

// The toast's content: the title and the body, each whole, in the generic
// template (the body's text element empty when the body is), and the button.
std::wstring toast_xml(std::string_view title, std::string_view body, const std::optional<ToastButton>& button = {});

class Toasts {
 public:
  // Fails where the system has no toasts for the program: no toast classes
  // (older systems, Wine), or none for `app_id`.
  static base::Result<std::unique_ptr<Toasts>> create(const std::wstring& app_id,
                                                      RuntimeClasses classes = system_runtime_classes());
  ~Toasts();
  Toasts(const Toasts&) = delete;
  Toasts& operator=(const Toasts&) = delete;

  // Fails, showing nothing, when the user or a policy has turned the
  // program's notifications off or the system does not know the program.
  base::Status show(const std::string& title, const std::string& body,
                    const std::optional<ToastButton>& button = {});

 private:
  Toasts(RuntimeClasses classes, ComPtr<toast_abi::IToastNotifier> notifier);

  RuntimeClasses classes_;
  ComPtr<toast_abi::IToastNotifier> notifier_;
};

}  // namespace tavoru::win32
