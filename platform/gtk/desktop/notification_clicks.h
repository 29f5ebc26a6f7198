#pragma once

// Clicks on the program's notices: servers that offer actions take a click
// on a notice's body for its "default" action, and may hand over an
// activation token for the window it brings forward just before.

#include <gio/gio.h>

#include <functional>
#include <string>

namespace tavoru::gtk {

// Called on each click on one of the program's notices, with the server's
// activation token (empty when it gave none).
void on_notification_click(std::function<void(std::string token)> handler);

// Notice `id`, sent on `bus`, offers the default action: a click on it is
// the program's from now on, until the server closes it.
void watch_notification_clicks(GDBusConnection* bus, guint32 id);

}  // namespace tavoru::gtk
