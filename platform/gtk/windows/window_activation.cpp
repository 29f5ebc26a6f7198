#include "platform/gtk/windows/window_activation.h"

// Xlib's macros (Status among them) stay inside this file.
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

#include <utility>

namespace tavoru::gtk {

namespace {

constexpr gint64 kTokenLifetime = 10 * G_USEC_PER_SEC;

struct HandedOverToken {
  std::string token;
  gint64 since = 0;
};

// One display per process, so one token at a time; GTK runs on this thread only.
HandedOverToken& handed_over() {
  static HandedOverToken held;
  return held;
}

std::string take_token() {
  HandedOverToken& held = handed_over();
  std::string token = std::exchange(held.token, {});
  if (g_get_monotonic_time() - held.since > kTokenLifetime) return {};
  return token;
}

guint32 x11_activation_time(GtkWindow* window) {
  const guint32 now = gtk_get_current_event_time();
  if (now != GDK_CURRENT_TIME) return now;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (native && GDK_IS_X11_WINDOW(native)) return gdk_x11_get_server_time(native);
  return GDK_CURRENT_TIME;
}

}  // namespace

void hand_over_activation_token(std::string token) {
  handed_over() = {std::move(token), g_get_monotonic_time()};
}

void activate_window(GtkWindow* window, bool shown_just_now) {
  GtkWidget* widget = GTK_WIDGET(window);
  GdkDisplay* display = gtk_widget_get_display(widget);
  const std::string token = take_token();
  if (!GDK_IS_WAYLAND_DISPLAY(display)) {
    gtk_window_present_with_time(window, x11_activation_time(window));
    // A later start's startup id: its launcher stops showing that a start is
    // under way.
    if (!token.empty()) gdk_display_notify_startup_complete(display, token.c_str());
    return;
  }
  if (!token.empty()) {
    // GDK activates with the display's startup id when it has one.
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    gtk_window_present_with_time(window, GDK_CURRENT_TIME);
    return;
  }
  if (!shown_just_now && gtk_widget_get_visible(widget) && !gtk_window_is_active(window)) {
    gtk_widget_hide(widget);
  }
  gtk_widget_show(widget);
  gtk_window_present_with_time(window, GDK_CURRENT_TIME);
}

}  // namespace tavoru::gtk
