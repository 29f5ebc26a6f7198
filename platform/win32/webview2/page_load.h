#pragma once

// How the engine's report of a finished navigation reads for the program.

#include <optional>

#include "platform/api.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

// Nothing for a navigation that was cancelled or replaced by another (or
// became a download): it neither loaded nor failed. `http_status` is the
// response's status, 0 when no response came: a server that answered, even
// with an error status, has been reached, and its page is the page.
std::optional<platform::PageLoadOutcome> page_load_outcome(bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                                           int http_status = 0);

}  // namespace tavoru::win32::webview2
