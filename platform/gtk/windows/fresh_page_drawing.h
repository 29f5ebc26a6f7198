#pragma once

// Exact drawing of a translucent page when the engine draws without
// compositing.
//
// On that path the engine keeps its own copy of the view in the UI process
// and lays each update from the page's process over what the copy held,
// instead of replacing it (WebKitGTK 2.50 does so). An opaque page hides the
// difference; a page that lets the desktop show through does not: wherever a
// translucent part of it shrinks, moves or goes away, the old pixels stay,
// and what it still covers is drawn again over itself, more opaque each time. Only a fresh picture of the
// page is right, so a view that shows through is drawn from one instead:
// whenever part of the view is invalidated (the engine does so for every
// update it takes in), the page's process paints the page anew into a
// picture, and the view shows the latest picture in place of the engine's
// copy. Input, focus and everything else stay the engine's.
//
// The composited path (taken with a GPU) hands over whole frames and needs
// none of this.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "platform/gtk/support/gobject_ptr.h"

namespace tavoru::gtk {

// Whether the engine may draw `view` on the path that lays updates over its
// copy: unless hardware acceleration is always on for it, the engine takes
// that path whenever it does without (by setting, on demand, or because the
// process cannot have it, when the engine reports the policy as "never").
bool engine_may_draw_without_compositing(WebKitWebView* view);

class FreshPageDrawing {
 public:
  // Takes over the drawing of `view` for as long as this object lives.
  // `on_picture` hears of each picture the page's process painted: its
  // thread was running then.
  FreshPageDrawing(WebKitWebView* view, std::function<void()> on_picture);
  ~FreshPageDrawing();
  FreshPageDrawing(const FreshPageDrawing&) = delete;
  FreshPageDrawing& operator=(const FreshPageDrawing&) = delete;

 private:
  struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  };
  using Picture = std::unique_ptr<cairo_surface_t, SurfaceFree>;

  void watch_invalidations();
  void forget_invalidations();
  // Asks the page's process for a picture; one at a time, and one more
  // afterwards when the view changed while it was being painted.
  void request_picture();
  void take_picture(cairo_surface_t* picture);

  static void on_realize(GtkWidget*, gpointer self);
  static void on_unrealize(GtkWidget*, gpointer self);
  static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static void on_invalidated(GdkWindow* window, cairo_region_t*);
  static void on_picture(GObject* view, GAsyncResult* result, gpointer self);

  WebKitWebView* view_;
  std::function<void()> on_picture_;
  GdkWindow* watched_ = nullptr;  // the view's own window, while realized
  GObjectPtr<GCancellable> cancellable_;
  Picture picture_;
  bool in_flight_ = false;
  bool changed_while_in_flight_ = false;
  bool showing_picture_ = false;  // the invalidation is our own
};

}  // namespace tavoru::gtk
