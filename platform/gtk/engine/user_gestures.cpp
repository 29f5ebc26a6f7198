#include "platform/gtk/engine/user_gestures.h"

namespace tavoru::gtk {
namespace {

// One count for the whole application: a gesture in one window is never
// taken for one in another.
std::uint64_t next_gesture_number() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace

UserGestures::UserGestures(GtkWidget* widget) : widget_(widget), numbers_(next_gesture_number) {
  g_signal_connect(widget_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(widget_, "key-press-event", G_CALLBACK(on_key_press), this);
  g_signal_connect(widget_, "key-release-event", G_CALLBACK(on_key_release), this);
  g_signal_connect(widget_, "focus-out-event", G_CALLBACK(on_focus_out), this);
}

UserGestures::~UserGestures() { g_signal_handlers_disconnect_by_data(widget_, this); }

platform::UserGesture UserGestures::gesture_if(bool user_gesture) {
  if (!user_gesture) return std::nullopt;
  return numbers_.current();
}

gboolean UserGestures::on_button_press(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<UserGestures*>(self)->numbers_.click();
  return FALSE;
}

gboolean UserGestures::on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) {
  static_cast<UserGestures*>(self)->numbers_.key_pressed(event->hardware_keycode);
  return FALSE;
}

gboolean UserGestures::on_key_release(GtkWidget*, GdkEventKey* event, gpointer self) {
  static_cast<UserGestures*>(self)->numbers_.key_released(event->hardware_keycode);
  return FALSE;
}

gboolean UserGestures::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<UserGestures*>(self)->numbers_.keys_lost();
  return FALSE;
}

}  // namespace tavoru::gtk
