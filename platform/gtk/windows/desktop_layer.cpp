#include "platform/gtk/windows/desktop_layer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk-layer-shell/gtk-layer-shell.h>
// Xlib's macro of the same name would hide the platform's type.
#undef Status

#include <optional>
#include <vector>

namespace tavoru::gtk {
namespace {

using base::Status;

// A window property as a list of 32-bit items (windows or atoms), empty when
// the window has none or has gone away meanwhile.
std::vector<unsigned long> read_list_property(GdkDisplay* display, ::Window window, const char* property,
                                              Atom type) {
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long count = 0;
  unsigned long bytes_after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display);
  const int status = XGetWindowProperty(xdisplay, window, gdk_x11_get_xatom_by_name_for_display(display, property),
                                        0, 4096, False, type, &actual_type, &actual_format, &count, &bytes_after,
                                        &data);
  gdk_x11_display_error_trap_pop_ignored(display);
  std::vector<unsigned long> items;
  if (status == Success && data != nullptr && actual_type == type && actual_format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

// The window that draws the desktop (wallpaper and icons), when the desktop
// environment has one: a managed window whose type is DESKTOP.
std::optional<::Window> find_desktop_window(GdkDisplay* display) {
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  const Atom desktop_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_WINDOW_TYPE_DESKTOP");
  for (const unsigned long client :
       read_list_property(display, DefaultRootWindow(xdisplay), "_NET_CLIENT_LIST", XA_WINDOW)) {
    for (const unsigned long type : read_list_property(display, client, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
      if (type == desktop_type) return static_cast<::Window>(client);
    }
  }
  return std::nullopt;
}

void attach_on_x11(GdkDisplay* display, GdkWindow* widget_window) {
  const std::optional<::Window> desktop = find_desktop_window(display);
  if (!desktop) return;
  // Window managers keep a transient above the window it belongs to, so the
  // widgets stay over the desktop's own window when it is raised.
  gdk_x11_display_error_trap_push(display);
  XSetTransientForHint(gdk_x11_display_get_xdisplay(display), gdk_x11_window_get_xid(widget_window), *desktop);
  gdk_x11_display_error_trap_pop_ignored(display);
}

GdkMonitor* monitor_holding(GtkWindow* window, GdkPoint corner) {
  // The nearest output when none holds the corner: a stored place on an
  // output since unplugged stays as far off as it was.
  return gdk_display_get_monitor_at_point(gtk_widget_get_display(GTK_WIDGET(window)), corner.x, corner.y);
}

void set_margins(GtkWindow* window, GdkMonitor* monitor, GdkPoint corner) {
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, corner.x - area.x);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_TOP, corner.y - area.y);
}

void prepare_layer_surface(GtkWindow* window, GdkPoint corner, const std::string& surface_name) {
  gtk_layer_init_for_window(window);
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_BOTTOM);
  gtk_layer_set_namespace(window, surface_name.c_str());
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
  // Anchored to the top-left edges, the margins are the corner's distance
  // from its output's corner.
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  // Without this the surface sits clear of panels' exclusive zones, which
  // would shift it away from the place asked for.
  gtk_layer_set_exclusive_zone(window, -1);
  move_layer_surface(window, corner);
}

}  // namespace

void prepare_desktop_layer(GtkWindow* window, GdkPoint corner, const std::string& surface_name) {
  if (gtk_layer_is_supported()) {
    prepare_layer_surface(window, corner, surface_name);
    return;
  }
  // A normal window keeps the usual focus rules (focused by a click, never
  // by mapping when the window asks not to be); the DESKTOP type would make
  // some window managers treat it as the wallpaper itself.
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  gtk_window_set_keep_below(window, TRUE);
  gtk_window_stick(window);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
}

Status attach_to_desktop_layer(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (native == nullptr) return Status::failure("the window has no native window yet");
  if (gtk_layer_is_layer_window(window)) return Status::success();

  GdkDisplay* display = gdk_window_get_display(native);
  if (GDK_IS_X11_DISPLAY(display)) attach_on_x11(display, native);
  return Status::success();
}

std::optional<GdkPoint> layer_surface_corner(GtkWindow* window) {
  if (!gtk_layer_is_layer_window(window)) return std::nullopt;
  GdkRectangle area{};
  if (GdkMonitor* monitor = gtk_layer_get_monitor(window)) gdk_monitor_get_geometry(monitor, &area);
  return GdkPoint{area.x + gtk_layer_get_margin(window, GTK_LAYER_SHELL_EDGE_LEFT),
                  area.y + gtk_layer_get_margin(window, GTK_LAYER_SHELL_EDGE_TOP)};
}

void move_layer_surface(GtkWindow* window, GdkPoint corner) {
  GdkMonitor* holding = monitor_holding(window, corner);
  // Changing outputs maps the surface anew: only when it must.
  if (holding != gtk_layer_get_monitor(window)) gtk_layer_set_monitor(window, holding);
  set_margins(window, holding, corner);
}

}  // namespace tavoru::gtk
