#pragma once

// Asks the engine for a view's controller, with what must be there from the
// view's first frame.

#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

struct ControllerRequest {
  HRESULT started = E_FAIL;  // the engine's answer to the asking; a failure means `done` is not called
  // The transparent background went with the controller's options: the
  // controller starts with it and needs it no more.
  bool background_given = false;
};

// Asks `environment` for a controller in `parent`; `done` gets it. A
// transparent view gets its background with the options where the runtime
// has them (ICoreWebView2ControllerOptions3).
ControllerRequest request_controller(const ComPtr<ICoreWebView2Environment>& environment, HWND parent,
                                     bool transparent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done);

// The background of a transparent view.
inline constexpr COREWEBVIEW2_COLOR kTransparent{0, 0, 0, 0};

}  // namespace tavoru::win32::webview2
