#pragma once

// Keeps the widget window on the desktop layer: over the wallpaper, under
// every ordinary window, on all workspaces, out of the taskbar and pager.

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "base/result.h"

namespace tavoru::gtk {

// Called on a new window that asked for always-on-bottom, before it is
// realized (a layer-shell surface must be set up before mapping). `corner` is
// where its top-left corner goes, in the desktop's logical pixels; an
// ordinary window is moved there by its owner instead. A compositor's rules
// find a layer surface by `surface_name`.
void prepare_desktop_layer(GtkWindow* window, GdkPoint corner, const std::string& surface_name);

// Called once after the window is created and mapped.
base::Status attach_to_desktop_layer(GtkWindow* window);

// A layer surface has no position of its own: it is its output's corner plus
// its margins. Logical pixels; none for an ordinary window.
std::optional<GdkPoint> layer_surface_corner(GtkWindow* window);

// Puts a layer surface's top-left corner at `corner`, on the output that holds
// it (or the nearest one).
void move_layer_surface(GtkWindow* window, GdkPoint corner);

}  // namespace tavoru::gtk
