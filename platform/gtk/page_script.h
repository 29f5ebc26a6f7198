#pragma once

// The script every frame of every page gets before its own scripts run: the
// global `tavoru` object and the page-side parts of the enabled facilities.

#include <string>

namespace tavoru::gtk {

struct PageScriptOptions {
  // Ctrl- and Shift-clicks on links go through the new-window handling.
  bool modified_clicks_open_new_windows = false;
  // The page's Notification interface reports the permission as denied.
  bool deny_page_notifications = false;
};

std::string page_script(const PageScriptOptions& options);

}  // namespace tavoru::gtk
