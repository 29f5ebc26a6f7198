#include "platform/win32/webview2/loader.h"

#include <filesystem>

#include "platform/win32/system/process_context.h"
#include "platform/win32/system/system_error.h"

namespace tavoru::win32::webview2 {

namespace {
using CreateFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
}  // namespace

base::Result<EnvironmentFactory> load_environment_factory() {
  const std::wstring executable = executable_path();
  if (executable.empty()) return base::Result<EnvironmentFactory>::failure("cannot tell the executable's folder");
  const std::filesystem::path library = std::filesystem::path(executable).parent_path() / L"WebView2Loader.dll";
  HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    return base::Result<EnvironmentFactory>::failure("WebView2Loader.dll: " + describe_system_error(GetLastError()));
  }
  auto* create = reinterpret_cast<CreateFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  if (!create) {
    return base::Result<EnvironmentFactory>::failure("WebView2Loader.dll: " + describe_system_error(GetLastError()));
  }
  return EnvironmentFactory([create](const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
                                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    return create(nullptr, user_data_folder.c_str(), options, handler);
  });
}

bool means_runtime_unavailable(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PRODUCT_VERSION) ||
         result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

}  // namespace tavoru::win32::webview2
