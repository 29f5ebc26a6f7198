#include "platform/gtk/windows/activation_time.h"

// Xlib's macros (Status among them) stay inside this file.
#include <gdk/gdkx.h>

namespace tavoru::gtk {

guint32 activation_time(GtkWindow* window) {
  const guint32 now = gtk_get_current_event_time();
  if (now != GDK_CURRENT_TIME) return now;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (native && GDK_IS_X11_WINDOW(native)) return gdk_x11_get_server_time(native);
  return GDK_CURRENT_TIME;
}

}  // namespace tavoru::gtk
