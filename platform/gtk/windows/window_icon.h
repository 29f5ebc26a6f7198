#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>

#include "platform/gtk/support/gobject_ptr.h"
#include "platform/gtk/support/tray_pixmap.h"

namespace tavoru::gtk {

// The application icon compiled into the executable; null if unreadable.
GObjectPtr<GdkPixbuf> load_window_icon();

// The icon's pixels as RGBA rows without padding.
std::optional<RgbaImage> to_image(GdkPixbuf* pixbuf);

}  // namespace tavoru::gtk
