#pragma once

// The user's gestures in one web view, as GestureNumbers counts them.

#include <gtk/gtk.h>

#include "platform/api.h"
#include "platform/gtk/engine/gesture_numbers.h"

namespace tavoru::gtk {

class UserGestures {
 public:
  // Watches `widget` (which outlives it).
  explicit UserGestures(GtkWidget* widget);
  ~UserGestures();
  UserGestures(const UserGestures&) = delete;
  UserGestures& operator=(const UserGestures&) = delete;

  // The gesture a request of the page made now carries, if the engine says
  // the user started it.
  platform::UserGesture gesture_if(bool user_gesture);

 private:
  static gboolean on_button_press(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);

  GtkWidget* widget_;
  GestureNumbers numbers_;
};

}  // namespace tavoru::gtk
