#include "platform/win32/webview2/memory_arguments.h"

namespace tavoru::win32::webview2 {

// The arguments reach the engine's script engine through its `--js-flags`
// switch; its old-generation size, in MiB, is where nearly all of a growing
// page's objects live.
std::wstring memory_browser_arguments(const platform::PageMemoryLimits& limits) {
  if (limits.limit_mib == 0) return {};
  return L"--js-flags=--max-old-space-size=" + std::to_wstring(limits.limit_mib);
}

}  // namespace tavoru::win32::webview2
