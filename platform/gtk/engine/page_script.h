#pragma once

// The page script (platform/page/page_script.h) on this engine's transport:
// calls go to the bridge's own script world, or over the bridge scheme.

#include <string>
#include <vector>

#include "platform/api.h"

namespace tavoru::gtk {

struct PageScriptOptions {
  std::vector<platform::PageAppMethod> app_methods;  // of the page's tavoru.app
  // Dialog messages of frames of `dialog_origins` carry their origin behind
  // this secret; other frames never hold it.
  std::string dialog_secret;
  std::vector<std::string> dialog_origins;
  // Frames of no other origin may write the clipboard; empty: any frame.
  std::vector<std::string> clipboard_origins;
};

std::string page_script(const PageScriptOptions& options);

}  // namespace tavoru::gtk
