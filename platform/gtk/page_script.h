#pragma once

// The script every frame of every page gets before its own scripts run: the
// global `tavoru` object and the page-side parts of the enabled facilities.

#include <string>

namespace tavoru::gtk {

struct PageScriptOptions {
  // Links meant for a new window or a modified click go to the URL opener.
  bool route_links_to_opener = false;
  // The page's Notification interface hands notifications to the notifier.
  bool route_notifications = false;
};

std::string page_script(const PageScriptOptions& options);

}  // namespace tavoru::gtk
