#include "platform/gtk/windows/last_frame.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <functional>
#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

namespace {

GdkWindow* x11_window(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  return native && GDK_IS_X11_WINDOW(native) ? native : nullptr;
}

// A server-side pixmap of the window's size and depth, which is what an X
// window background can be; null where the display gives another kind.
cairo_surface_t* window_pixmap(GdkWindow* native) {
  cairo_surface_t* surface = gdk_window_create_similar_surface(
      native, CAIRO_CONTENT_COLOR, gdk_window_get_width(native), gdk_window_get_height(native));
  if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_XLIB &&
      cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    return surface;
  if (surface) cairo_surface_destroy(surface);
  return nullptr;
}

// The window's pixmap with `paint` drawn into it; null as window_pixmap().
cairo_surface_t* painted_pixmap(GdkWindow* native, const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* pixmap = window_pixmap(native);
  if (!pixmap) return nullptr;
  cairo_t* cr = cairo_create(pixmap);
  paint(cr);
  cairo_destroy(cr);
  return pixmap;
}

}  // namespace

LastFrame::~LastFrame() {
  if (release_source_) g_source_remove(release_source_);
  if (draw_handler_) g_signal_handler_disconnect(window_, draw_handler_);
}

void LastFrame::keep_current() {
  GdkWindow* native = x11_window(window_);
  if (!native || !gtk_widget_get_mapped(GTK_WIDGET(window_))) return;
  set_background(painted_pixmap(native, [this](cairo_t* cr) { gtk_widget_draw(GTK_WIDGET(window_), cr); }));
}

void LastFrame::keep(cairo_surface_t* drawn) {
  GdkWindow* native = x11_window(window_);
  if (!native || !drawn) return;
  set_background(painted_pixmap(native, [drawn](cairo_t* cr) {
    cairo_set_source_surface(cr, drawn, 0, 0);
    cairo_paint(cr);
  }));
}

void LastFrame::set_background(cairo_surface_t* pixmap) {
  if (!pixmap) return;
  cairo_surface_flush(pixmap);
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
  // The server holds the pixmap for as long as it is the background: the
  // surface, and with it the client's handle, can go now.
  XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native),
                             cairo_xlib_surface_get_drawable(pixmap));
  cairo_surface_destroy(pixmap);
  kept_ = true;
}

void LastFrame::release_after_draw() {
  if (!kept_ || draw_handler_) return;
  draw_handler_ = g_signal_connect_after(window_, "draw", G_CALLBACK(on_drawn), this);
}

gboolean LastFrame::on_drawn(GtkWidget*, cairo_t*, gpointer self) {
  auto& frame = *static_cast<LastFrame*>(self);
  // The draw reaches the window at the end of this paint: the background
  // goes after it.
  if (!frame.release_source_) frame.release_source_ = g_idle_add(on_idle, self);
  return FALSE;
}

gboolean LastFrame::on_idle(gpointer self) {
  guard_callback("last frame released", [&] {
    auto& frame = *static_cast<LastFrame*>(self);
    frame.release_source_ = 0;
    if (frame.draw_handler_) g_signal_handler_disconnect(frame.window_, std::exchange(frame.draw_handler_, 0));
    frame.clear_background();
  });
  return G_SOURCE_REMOVE;
}

void LastFrame::clear_background() {
  if (!kept_) return;
  kept_ = false;
  if (GdkWindow* native = x11_window(window_)) {
    XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native), None);
  }
}

}  // namespace tavoru::gtk
