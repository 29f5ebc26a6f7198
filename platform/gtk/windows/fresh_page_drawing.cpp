#include "platform/gtk/windows/fresh_page_drawing.h"

#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

namespace {

// Where the view's window keeps the drawing that watches it: GDK's
// invalidation handler carries no data of its own.
constexpr const char* kDrawingKey = "tavoru-fresh-page-drawing";

}  // namespace

bool engine_may_draw_without_compositing(WebKitWebView* view) {
  return webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)) !=
         WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
}

FreshPageDrawing::FreshPageDrawing(WebKitWebView* view, std::function<void()> on_picture)
    : view_(view), on_picture_(std::move(on_picture)), cancellable_(g_cancellable_new()) {
  g_signal_connect(view_, "draw", G_CALLBACK(on_draw), this);
  g_signal_connect_after(view_, "realize", G_CALLBACK(on_realize), this);
  g_signal_connect(view_, "unrealize", G_CALLBACK(on_unrealize), this);
  if (gtk_widget_get_realized(GTK_WIDGET(view_))) {
    watch_invalidations();
    request_picture();
  }
}

FreshPageDrawing::~FreshPageDrawing() {
  // A picture still being painted arrives cancelled and touches nothing.
  g_cancellable_cancel(cancellable_.get());
  forget_invalidations();
  g_signal_handlers_disconnect_by_data(view_, this);
}

void FreshPageDrawing::watch_invalidations() {
  forget_invalidations();
  watched_ = gtk_widget_get_window(GTK_WIDGET(view_));
  if (!watched_) return;
  g_object_set_data(G_OBJECT(watched_), kDrawingKey, this);
  gdk_window_set_invalidate_handler(watched_, on_invalidated);
}

void FreshPageDrawing::forget_invalidations() {
  if (!watched_) return;
  gdk_window_set_invalidate_handler(watched_, nullptr);
  g_object_set_data(G_OBJECT(watched_), kDrawingKey, nullptr);
  watched_ = nullptr;
}

void FreshPageDrawing::request_picture() {
  if (in_flight_) {
    changed_while_in_flight_ = true;
    return;
  }
  in_flight_ = true;
  changed_while_in_flight_ = false;
  webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND,
                               cancellable_.get(), on_picture, this);
}

void FreshPageDrawing::take_picture(cairo_surface_t* picture) {
  in_flight_ = false;
  // No picture (a view without a page, or a page whose process is gone)
  // shows nothing, as such a page would.
  picture_.reset(picture);
  showing_picture_ = true;
  gtk_widget_queue_draw(GTK_WIDGET(view_));
  showing_picture_ = false;
  if (changed_while_in_flight_) request_picture();
  if (picture_ && on_picture_) on_picture_();
}

void FreshPageDrawing::on_realize(GtkWidget*, gpointer self) {
  guard_callback("page drawing: view realized", [&] {
    auto& drawing = *static_cast<FreshPageDrawing*>(self);
    drawing.watch_invalidations();
    drawing.request_picture();
  });
}

void FreshPageDrawing::on_unrealize(GtkWidget*, gpointer self) {
  guard_callback("page drawing: view unrealized",
                 [&] { static_cast<FreshPageDrawing*>(self)->forget_invalidations(); });
}

void FreshPageDrawing::on_invalidated(GdkWindow* window, cairo_region_t*) {
  guard_callback("page drawing: view invalidated", [&] {
    auto* drawing = static_cast<FreshPageDrawing*>(g_object_get_data(G_OBJECT(window), kDrawingKey));
    if (drawing && !drawing->showing_picture_) drawing->request_picture();
  });
}

gboolean FreshPageDrawing::on_draw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  guard_callback("page drawing: draw", [&] {
    const auto& drawing = *static_cast<FreshPageDrawing*>(self);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (cairo_surface_t* picture = drawing.picture_.get()) {
      // A picture of the view's physical pixels that does not say so is
      // shown at the view's scale.
      double scale_x = 1;
      double scale_y = 1;
      cairo_surface_get_device_scale(picture, &scale_x, &scale_y);
      const int factor = gtk_widget_get_scale_factor(widget);
      if (factor > 1 && scale_x == 1 && scale_y == 1 &&
          cairo_image_surface_get_width(picture) == gtk_widget_get_allocated_width(widget) * factor) {
        cairo_scale(cr, 1.0 / factor, 1.0 / factor);
      }
      cairo_set_source_surface(cr, picture, 0, 0);
    } else {
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_restore(cr);
  });
  // The engine's own copy is never drawn.
  return TRUE;
}

void FreshPageDrawing::on_picture(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  cairo_surface_t* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    // Cancelled: the drawing is gone.
    if (cancelled) return;
  }
  guard_callback("page drawing: picture", [&] { static_cast<FreshPageDrawing*>(self)->take_picture(picture); });
}

}  // namespace tavoru::gtk
