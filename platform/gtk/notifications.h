#pragma once

// Desktop notifications through the session bus's notification server.

#include <string>

namespace tavoru::gtk {

// Hands the notification to the server without waiting for it: a server
// that never answers must not stall the program. `body` is shown as written.
void send_notification(const std::string& app_name, const std::string& title, const std::string& body);

}  // namespace tavoru::gtk
