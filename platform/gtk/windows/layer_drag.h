#pragma once

// A layer surface cannot be moved by the compositor the way a window is, so
// the widget window moves itself: a drag with the primary button while the
// window-moving modifier (Alt or Super, as window managers use) is held. The
// window moves when it is dropped: pointer positions are relative to the
// surface, and while a move is on its way to the compositor they would be
// relative to a place the surface has already left.

#include <gtk/gtk.h>

#include <functional>
#include <optional>

namespace tavoru::gtk {

class LayerDrag {
 public:
  // Watches the pointer over `surface` (the widget that receives its events,
  // the web view) and moves `window`; `moved` runs after each drop.
  LayerDrag(GtkWindow* window, GtkWidget* surface, std::function<void()> moved);
  ~LayerDrag();
  LayerDrag(const LayerDrag&) = delete;
  LayerDrag& operator=(const LayerDrag&) = delete;

 private:
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self);

  GtkWindow* window_;
  GtkWidget* surface_;
  std::function<void()> moved_;
  // The point of the surface that was grabbed, which stays under the pointer.
  std::optional<GdkPoint> grabbed_;
};

}  // namespace tavoru::gtk
