#pragma once

// A window that is shown again is mapped first and drawn after: until GTK
// has painted it (for a web view, once the engine has sent it a fresh frame),
// an X server shows whatever lay beneath, as no window background is set. A
// hidden window therefore keeps the frame it showed last as its X
// background, which the server paints the moment the window is mapped; the
// frame is let go of once the window has drawn itself again. The frame lives
// in the X server, as a pixmap of the window's size, while it is hidden. On
// other displays than X11 this does nothing.

#include <gtk/gtk.h>

namespace tavoru::gtk {

class LastFrame {
 public:
  explicit LastFrame(GtkWindow* window) : window_(window) {}
  ~LastFrame();
  LastFrame(const LastFrame&) = delete;
  LastFrame& operator=(const LastFrame&) = delete;

  // The window, still shown, draws what it shows now into its background.
  void keep_current();
  // `drawn`, the window's content drawn elsewhere, becomes its background.
  void keep(cairo_surface_t* drawn);
  // Once shown, the background goes after the window's next draw.
  void release_after_draw();

 private:
  static gboolean on_drawn(GtkWidget*, cairo_t*, gpointer self);
  static gboolean on_idle(gpointer self);
  // Takes `pixmap` (null: nothing kept).
  void set_background(cairo_surface_t* pixmap);
  void clear_background();

  GtkWindow* window_;
  bool kept_ = false;
  gulong draw_handler_ = 0;
  guint release_source_ = 0;
};

}  // namespace tavoru::gtk
