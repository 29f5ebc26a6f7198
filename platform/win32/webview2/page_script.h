#pragma once

// The page script (platform/page/page_script.h) on this engine's transport:
// tavoru.invoke over the engine's web-message channel.

#include <string>
#include <vector>

#include "platform/api.h"

namespace tavoru::win32::webview2 {

std::string page_script(const std::vector<platform::PageAppMethod>& app_methods);

}  // namespace tavoru::win32::webview2
