#pragma once

// The script every frame of every window runs at document start: the global
// tavoru.invoke over the engine's web-message channel, Ctrl- and Shift-clicks
// on links sent through the new-window handling, and a Notification
// interface that says plainly that pages cannot raise notifications.

#include <string>

namespace tavoru::win32::webview2 {

std::string page_script();

}  // namespace tavoru::win32::webview2
