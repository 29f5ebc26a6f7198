#pragma once

// The Windows backend: the instance guard first, then one WebView2
// environment for the process, then the program's setup inside a Win32
// message loop. A run that fails keeps the guard until the program's report
// has been shown, so that a later start meanwhile hands over instead of
// starting a second copy.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/api.h"
#include "platform/win32/backend_app.h"
#include "platform/win32/desktop/instance_guard.h"
#include "platform/win32/desktop/toast_activation.h"
#include "platform/win32/webview2/loader.h"

namespace tavoru::win32 {

// Where the environment comes from: the loader beside the executable in the
// shipped program, test doubles in the tests.
using EnvironmentSource = std::function<base::Result<webview2::EnvironmentFactory>()>;

class Backend : public platform::Backend {
 public:
  explicit Backend(EnvironmentSource environment_source = webview2::load_environment_factory,
                   DesktopHooks desktop = {});
  ~Backend() override;

  // Call on the thread that initialised COM as apartment-threaded.
  base::Result<int> run(platform::Program program) override;
  // Standard error; for a missing engine also a message box the user has to
  // dismiss, titled with the product's name.
  void report_start_failure(std::string_view report) override;

 private:
  EnvironmentSource environment_source_;
  DesktopHooks desktop_;
  std::unique_ptr<InstanceGuard> guard_;
  std::unique_ptr<ToastActivator> toast_activator_;
  std::wstring product_name_;
  bool engine_missing_ = false;  // the last run failed for want of the engine
};

// Why the engine could not start: the program's words when no usable
// runtime is installed, else the system's text with the code.
std::string describe_engine_failure(const platform::Program& program, HRESULT result);

}  // namespace tavoru::win32
