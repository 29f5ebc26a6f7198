#pragma once

// The engine's own bound on a page process's memory is its script heap: past
// it, the process ends as out of memory and the view reports it as a failed
// render process, which the page watch brings back like any crash. The rest
// of a page's memory (images, buffers) has no bound the engine offers.

#include <string>

#include "platform/api.h"

namespace tavoru::win32::webview2 {

// The browser arguments that hold each page process's script heap to the
// program's limit; empty when the program leaves memory to the engine.
std::wstring memory_browser_arguments(const platform::PageMemoryLimits& limits);

}  // namespace tavoru::win32::webview2
