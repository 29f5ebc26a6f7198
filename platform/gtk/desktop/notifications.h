#pragma once

// Desktop notifications through the session bus's notification server.

#include <functional>
#include <string>

#include "base/result.h"

namespace tavoru::gtk {

struct NotificationSource {
  std::string app_name;
  std::string desktop_entry;  // the desktop entry's name, without ".desktop"
};

// Hands the notification to the server without waiting for it: a server
// that never answers must not stall the program. Title and body show as
// written, whether or not the server renders markup. `shown` hears once, on
// the main loop, whether the server took it, in the bus's or the server's
// words when it did not (no bus, no server, a refusal).
void send_notification(const NotificationSource& source, const std::string& title, const std::string& body,
                       std::function<void(const base::Status&)> shown);

struct NotificationButton {
  std::string label;
  std::function<void()> on_chosen;  // on the main loop, each time it is chosen
};
// The same with a button, where the server offers buttons ("actions");
// otherwise as send_notification. Only the server's signals choose it.
void send_notification_with_button(const NotificationSource& source, const std::string& title,
                                   const std::string& body, NotificationButton button);

}  // namespace tavoru::gtk
