#pragma once

// Ends a page process of the engine that has grown past the program's
// limit. The engine bounds a page's script heap only (memory_arguments.h);
// whatever else a page holds (images, buffers, canvases) grows unchecked.
// The engine reports an ended page process as failed, and its pages come
// back as after a crash. Everything runs on the UI thread.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/api.h"
#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

// Ends the process `process_id` if its memory is above
// `limit_bytes` and it was running at `listed_at` (an identifier the system
// gave again since belongs to another program); true when it was ended.
using EndOverLimit = std::function<bool(std::uint32_t process_id, std::uint64_t limit_bytes, FILETIME listed_at)>;
// How a process is opened: OpenProcess's arguments and result.
using OpenProcessCall = std::function<HANDLE(DWORD access, BOOL inherit, DWORD process_id)>;
EndOverLimit system_end_over_limit(OpenProcessCall open_process = OpenProcess);

class ProcessMemoryWatch : public std::enable_shared_from_this<ProcessMemoryWatch> {
 public:
  // The engine's environment now: it is made anew after its browser ended.
  using CurrentEnvironment = std::function<ComPtr<ICoreWebView2Environment>()>;

  // Checks every `limits.check_every` while the returned watch lives; none
  // when the program leaves memory to the engine.
  static std::shared_ptr<ProcessMemoryWatch> start(CurrentEnvironment environment,
                                                   const platform::PageMemoryLimits& limits, EndOverLimit end);

  ProcessMemoryWatch(CurrentEnvironment environment, const platform::PageMemoryLimits& limits, EndOverLimit end);

  // Asks the engine which page processes serve what, and ends each one over
  // the limit that serves the page of one view at most: one renderer can
  // serve several views of the same data folder, and ending it would take
  // every such window's page (and spend each one's reloads) for one page's
  // growth. Such a shared one keeps the engine's own bounds.
  void check();

 private:
  void check_later();
  void end_runaways(ICoreWebView2ProcessExtendedInfoCollection& processes, FILETIME listed_at);

  CurrentEnvironment environment_;
  platform::PageMemoryLimits limits_;
  EndOverLimit end_;
};

}  // namespace tavoru::win32::webview2
