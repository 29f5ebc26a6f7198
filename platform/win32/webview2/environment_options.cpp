#include "platform/win32/webview2/environment_options.h"

#include "platform/win32/webview2/co_task_string.h"

namespace tavoru::win32::webview2 {

namespace {

HRESULT copy_out(const std::wstring& text, LPWSTR* value) {
  if (!value) return E_POINTER;
  *value = co_task_copy(text);
  return *value ? S_OK : E_OUTOFMEMORY;
}

class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(const EnvironmentSettings& settings)
      : arguments_(settings.browser_arguments),
        language_(settings.language),
        target_version_(settings.target_runtime_version) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    arguments_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;
  std::wstring target_version_;
  BOOL single_sign_on_ = FALSE;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(const EnvironmentSettings& settings) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions(settings));
}

}  // namespace tavoru::win32::webview2
