#pragma once

// How the backend gets a WebView2 environment: from WebView2Loader.dll beside
// the executable in the shipped program, from test doubles in the tests.

#include <functional>
#include <string>

#include "base/result.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

// CreateCoreWebView2EnvironmentWithOptions with the installed runtime: the
// handler completes later on this thread, or the call fails at once.
using EnvironmentFactory = std::function<HRESULT(const std::wstring& user_data_folder,
                                                 ICoreWebView2EnvironmentOptions* options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)>;

// Loads WebView2Loader.dll from the executable's folder (never from the
// search path) and returns its environment factory. The library stays loaded
// for the life of the process.
base::Result<EnvironmentFactory> load_environment_factory();

// True when `result` (of the factory or of its completion) means that no
// usable WebView2 Runtime is installed: none at all, or one older than the
// options' target version.
bool means_runtime_unavailable(HRESULT result);

}  // namespace tavoru::win32::webview2
