#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>
#include <vector>

#include "platform/gtk/support/gobject_ptr.h"
#include "platform/gtk/support/tray_pixmap.h"

namespace tavoru::gtk {

// The application icon compiled into the executable; null if unreadable.
GObjectPtr<GdkPixbuf> load_window_icon();

// The same icon drawn at each size trays draw at, smallest first.
std::vector<RgbaImage> load_tray_pixmaps();

// The icon's pixels as RGBA rows without padding.
std::optional<RgbaImage> to_image(GdkPixbuf* pixbuf);

}  // namespace tavoru::gtk
