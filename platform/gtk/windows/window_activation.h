#pragma once

// Bringing one of the program's windows to the front with the focus, for a
// request that came from outside the window: the tray, a later start, a
// click on a notice.

#include <gtk/gtk.h>

#include <string>

namespace tavoru::gtk {

// Keeps a token that another process handed over for the activation that
// follows (the tray host's, a later start's launcher's, the notification
// server's). One left unused for a few seconds lapses: hosts hand it over
// right before the request it is for.
void hand_over_activation_token(std::string token);

// Shows, raises and focuses `window`. On X11 the server's time keeps
// focus-stealing prevention from taking the request for a stale one. On
// Wayland a handed-over token goes with the request; without one (a host that
// gives none, an old later start) the compositor would drop the request, so a
// window that is shown but not active is mapped anew, which compositors give
// the focus to, on the workspace in view. `shown_just_now`: the window was
// hidden until the caller showed it, so it is mapped anew already.
void activate_window(GtkWindow* window, bool shown_just_now);

}  // namespace tavoru::gtk
