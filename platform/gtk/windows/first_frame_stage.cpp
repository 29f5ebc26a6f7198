#include "platform/gtk/windows/first_frame_stage.h"

#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

namespace {

// After the loaded page's first draw, the engine may still be drawing what
// came late (fonts, images): the stage keeps the view that much longer.
constexpr guint kSettleMs = 300;
// A page that never finishes loading leaves the stage all the same, so that
// it is not drawn offscreen for as long as it stays hidden.
constexpr guint kGiveUpMs = 20000;

}  // namespace

FirstFrameStage::FirstFrameStage(WebKitWebView* view, GtkContainer* home, LastFrame& home_frame, int width,
                                 int height)
    : view_(view), home_(home), home_frame_(home_frame), stage_(gtk_offscreen_window_new()) {
  gtk_window_set_default_size(GTK_WINDOW(stage_), width, height);
  gtk_container_add(GTK_CONTAINER(stage_), GTK_WIDGET(view_));
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect_after(view_, "draw", G_CALLBACK(on_drawn), this);
  give_up_source_ = g_timeout_add(kGiveUpMs, on_give_up, this);
  gtk_widget_show(stage_);
}

FirstFrameStage::~FirstFrameStage() {
  stop_timers();
  if (!stage_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(stage_);
}

void FirstFrameStage::finish() {
  if (!stage_) return;
  stop_timers();
  g_signal_handlers_disconnect_by_data(view_, this);
  // Realized, the still hidden window holds the view's last frame, and
  // showing it later only maps it.
  gtk_widget_realize(GTK_WIDGET(home_));
  if (drawn_) home_frame_.keep(gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(stage_)));
  g_object_ref(view_);
  gtk_container_remove(GTK_CONTAINER(stage_), GTK_WIDGET(view_));
  gtk_container_add(home_, GTK_WIDGET(view_));
  g_object_unref(view_);
  gtk_widget_destroy(std::exchange(stage_, nullptr));
}

void FirstFrameStage::stop_timers() {
  if (settle_source_) g_source_remove(std::exchange(settle_source_, 0));
  if (give_up_source_) g_source_remove(std::exchange(give_up_source_, 0));
}

void FirstFrameStage::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<FirstFrameStage*>(self)->loaded_ = true;
}

gboolean FirstFrameStage::on_drawn(GtkWidget*, cairo_t*, gpointer self) {
  auto& stage = *static_cast<FirstFrameStage*>(self);
  if (stage.loaded_ && !stage.settle_source_) stage.settle_source_ = g_timeout_add(kSettleMs, on_settled, self);
  return FALSE;
}

// Each source ends with its call; finish() must not remove it again.
gboolean FirstFrameStage::on_settled(gpointer self) {
  guard_callback("first frame drawn", [&] {
    auto& stage = *static_cast<FirstFrameStage*>(self);
    stage.settle_source_ = 0;
    stage.drawn_ = true;
    stage.finish();
  });
  return G_SOURCE_REMOVE;
}

gboolean FirstFrameStage::on_give_up(gpointer self) {
  guard_callback("first frame given up", [&] {
    auto& stage = *static_cast<FirstFrameStage*>(self);
    stage.give_up_source_ = 0;
    stage.finish();
  });
  return G_SOURCE_REMOVE;
}

}  // namespace tavoru::gtk
