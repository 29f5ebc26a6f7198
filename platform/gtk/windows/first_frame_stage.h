#pragma once

// A window created hidden has never drawn its page: shown for the first time,
// it would map empty and fill only once the engine has laid the page out at
// the window's size and painted it, some hundred milliseconds later. Until
// its page has been drawn once, its view lives on an offscreen stage of the
// window's size instead, where the engine draws it as for a shown window;
// then the view moves into its own, still hidden, window, which shows that
// frame the moment it is mapped, as it does each time it is shown again.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/windows/last_frame.h"

namespace tavoru::gtk {

class FirstFrameStage {
 public:
  // Takes `view`, which is in no container yet, onto a stage of `width` by
  // `height`; it goes to `home` once drawn there, or at finish(). The frame
  // drawn on the stage is kept in `home_frame` for the first show.
  FirstFrameStage(WebKitWebView* view, GtkContainer* home, LastFrame& home_frame, int width, int height);
  ~FirstFrameStage();
  FirstFrameStage(const FirstFrameStage&) = delete;
  FirstFrameStage& operator=(const FirstFrameStage&) = delete;

  // Moves the view home now, drawn or not (the window is about to be shown).
  void finish();

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_drawn(GtkWidget*, cairo_t*, gpointer self);
  static gboolean on_settled(gpointer self);
  static gboolean on_give_up(gpointer self);
  void stop_timers();

  WebKitWebView* view_;
  GtkContainer* home_;
  LastFrame& home_frame_;
  GtkWidget* stage_;
  bool loaded_ = false;
  bool drawn_ = false;  // the loaded page drawn and settled
  guint settle_source_ = 0;
  guint give_up_source_ = 0;
};

}  // namespace tavoru::gtk
