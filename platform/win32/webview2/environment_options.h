#pragma once

// The options the environment is created with (the SDK's own helper class
// needs WRL, which mingw-w64 lacks).

#include <string>

#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

struct EnvironmentSettings {
  std::wstring language;                 // e.g. L"pt-BR"; empty: the system's
  std::wstring target_runtime_version;   // the oldest runtime the interfaces need
  std::wstring browser_arguments;        // switches for the browser process, space-separated
};

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(const EnvironmentSettings& settings);

}  // namespace tavoru::win32::webview2
