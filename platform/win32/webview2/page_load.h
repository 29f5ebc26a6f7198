#pragma once

// How the engine's report of a finished navigation reads for the program.

#include <optional>

#include "platform/api.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

// Nothing for a navigation that was cancelled or replaced by another (or
// became a download): it neither loaded nor failed.
std::optional<platform::PageLoadOutcome> page_load_outcome(bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status);

}  // namespace tavoru::win32::webview2
