#pragma once

// What a view costs while its window is hidden. The controller's IsVisible
// stops the engine drawing it; the view's memory usage target (on engines
// that have ICoreWebView2_19) asks the engine to trim what it holds, with the
// page's scripts and connections left running, which suspending the view
// would stop. Shown again, the target goes back to normal before the view
// draws. An engine without that interface gets IsVisible alone.

#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

// The first failure the engine reports; a missing interface is none.
HRESULT apply_visibility(ICoreWebView2Controller& controller, ICoreWebView2& view, bool visible);

}  // namespace tavoru::win32::webview2
