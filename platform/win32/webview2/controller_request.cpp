#include "platform/win32/webview2/controller_request.h"

namespace tavoru::win32::webview2 {

ControllerRequest request_controller(const ComPtr<ICoreWebView2Environment>& environment, HWND parent,
                                     bool transparent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) {
  ControllerRequest request;
  if (transparent) {
    // A colour set on the controller once it exists comes after the
    // engine's white first frame; one in the options is there from the start.
    const auto environment10 = environment.as<ICoreWebView2Environment10>(IID_ICoreWebView2Environment10);
    ComPtr<ICoreWebView2ControllerOptions> options;
    if (environment10 && SUCCEEDED(environment10->CreateCoreWebView2ControllerOptions(options.put())) && options) {
      if (const auto options3 = options.as<ICoreWebView2ControllerOptions3>(IID_ICoreWebView2ControllerOptions3)) {
        request.background_given = SUCCEEDED(options3->put_DefaultBackgroundColor(kTransparent));
      }
      request.started = environment10->CreateCoreWebView2ControllerWithOptions(parent, options.get(), done);
      return request;
    }
  }
  request.started = environment->CreateCoreWebView2Controller(parent, done);
  return request;
}

}  // namespace tavoru::win32::webview2
