#include "platform/win32/webview2/memory_target.h"

#include "platform/win32/system/com_ptr.h"

namespace tavoru::win32::webview2 {

namespace {

HRESULT set_memory_target(ICoreWebView2& view, COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) {
  const auto targeted = ComPtr<ICoreWebView2>(&view).as<ICoreWebView2_19>(IID_ICoreWebView2_19);
  return targeted ? targeted->put_MemoryUsageTargetLevel(level) : S_OK;
}

}  // namespace

HRESULT apply_visibility(ICoreWebView2Controller& controller, ICoreWebView2& view, bool visible) {
  if (visible) {
    const HRESULT target = set_memory_target(view, COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL);
    const HRESULT shown = controller.put_IsVisible(TRUE);
    return FAILED(target) ? target : shown;
  }
  const HRESULT hidden = controller.put_IsVisible(FALSE);
  const HRESULT target = set_memory_target(view, COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW);
  return FAILED(hidden) ? hidden : target;
}

}  // namespace tavoru::win32::webview2
