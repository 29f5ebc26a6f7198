#pragma once

// The script every frame of every page gets before its own scripts run: the
// global `tavoru` object; Ctrl- and Shift-clicks on links that go through
// the new-window handling; and a Notification interface that reports the
// permission as denied, since notifications come from the program only.

#include <string>

namespace tavoru::gtk {

std::string page_script();

}  // namespace tavoru::gtk
