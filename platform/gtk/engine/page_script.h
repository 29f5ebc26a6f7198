#pragma once

// The script every frame of every page gets before its own scripts run: the
// global `tavoru` object; Ctrl- and Shift-clicks on links that go through
// the new-window handling; and a Notification interface that reports the
// permission as denied, since notifications come from the program only.

#include <string>
#include <vector>

namespace tavoru::gtk {

struct PageScriptOptions {
  // Dialog messages of frames of `dialog_origins` carry their origin behind
  // this secret; other frames never hold it.
  std::string dialog_secret;
  std::vector<std::string> dialog_origins;
};

std::string page_script(const PageScriptOptions& options);

}  // namespace tavoru::gtk
