#include "platform/gtk/windows/layer_drag.h"

#include <cmath>
#include <utility>

#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/windows/desktop_layer.h"

namespace tavoru::gtk {
namespace {

constexpr guint kPrimaryButton = 1;

bool starts_a_move(const GdkEventButton& event) {
  const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  return event.type == GDK_BUTTON_PRESS && event.button == kPrimaryButton &&
         (modifiers & (GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0;
}

GdkPoint pointer(double x, double y) { return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))}; }

}  // namespace

LayerDrag::LayerDrag(GtkWindow* window, GtkWidget* surface, std::function<void()> moved)
    : window_(window), surface_(surface), moved_(std::move(moved)) {
  gtk_widget_add_events(surface_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  // Connected ahead of the view's own handlers, which would take the press.
  g_signal_connect(surface_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(surface_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(surface_, "button-release-event", G_CALLBACK(on_release), this);
}

LayerDrag::~LayerDrag() { g_signal_handlers_disconnect_by_data(surface_, this); }

gboolean LayerDrag::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  bool taken = false;
  guard_callback("widget drag start", [&] {
    auto& drag = *static_cast<LayerDrag*>(self);
    if (!starts_a_move(*event)) return;
    drag.grabbed_ = pointer(event->x, event->y);
    GdkWindow* native = gtk_widget_get_window(drag.surface_);
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(native), "grabbing");
    gdk_window_set_cursor(native, cursor);
    if (cursor) g_object_unref(cursor);
    taken = true;
  });
  return taken ? TRUE : FALSE;
}

gboolean LayerDrag::on_motion(GtkWidget*, GdkEventMotion*, gpointer self) {
  // The page sees no hover while the window is being dragged.
  return static_cast<LayerDrag*>(self)->grabbed_ ? TRUE : FALSE;
}

gboolean LayerDrag::on_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  bool taken = false;
  guard_callback("widget drag end", [&] {
    auto& drag = *static_cast<LayerDrag*>(self);
    if (!drag.grabbed_ || event->button != kPrimaryButton) return;
    taken = true;
    const GdkPoint grabbed = *drag.grabbed_;
    drag.grabbed_.reset();
    gdk_window_set_cursor(gtk_widget_get_window(drag.surface_), nullptr);
    const auto corner = layer_surface_corner(drag.window_);
    if (!corner) return;
    // The surface has stayed put through the drag, so the pointer's offset
    // from the grabbed point is the whole move, and lands on whichever
    // output holds the new corner.
    const GdkPoint at = pointer(event->x, event->y);
    move_layer_surface(drag.window_, {corner->x + at.x - grabbed.x, corner->y + at.y - grabbed.y});
    drag.moved_();
  });
  return taken ? TRUE : FALSE;
}

}  // namespace tavoru::gtk
