#pragma once

// Keeps the widget window on the desktop layer: over the wallpaper, under
// every ordinary window, on all workspaces, out of the taskbar and pager.

#include <gtk/gtk.h>

#include "base/result.h"

namespace tavoru::gtk {

// Called on a new window that asked for always-on-bottom, before it is
// realized (a layer-shell surface must be set up before mapping).
void prepare_desktop_layer(GtkWindow* window);

// Called once after the window is created and mapped.
base::Status attach_to_desktop_layer(GtkWindow* window);

}  // namespace tavoru::gtk
