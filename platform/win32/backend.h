#pragma once

// The Windows backend: the instance guard first, then one WebView2
// environment for the process, then the program's setup inside a Win32
// message loop. Where the engine cannot start (no usable WebView2 Runtime),
// the user is told so in a message box while the guard is still held, and the
// run fails.

#include <functional>

#include "platform/api.h"
#include "platform/win32/webview2/loader.h"

namespace tavoru::win32 {

// Where the environment comes from: the loader beside the executable in the
// shipped program, test doubles in the tests.
using EnvironmentSource = std::function<base::Result<webview2::EnvironmentFactory>()>;

class Backend : public platform::Backend {
 public:
  explicit Backend(EnvironmentSource environment_source = webview2::load_environment_factory);

  // Call on the thread that initialised COM as apartment-threaded.
  base::Result<int> run(platform::Program program) override;

 private:
  EnvironmentSource environment_source_;
};

// What the user reads when the engine cannot start: why, and for a missing
// runtime where to get it.
std::string describe_engine_failure(HRESULT result);

}  // namespace tavoru::win32
