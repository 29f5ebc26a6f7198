#include "platform/gtk/module/main_loop_tasks.h"

#include <gio/gio.h>

#include <algorithm>
#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  guard_callback("task", [&] { (*static_cast<Task*>(data))(); });
  return G_SOURCE_REMOVE;
}

void forget_task(gpointer data) { delete static_cast<Task*>(data); }

void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  if (!available) return;
  guard_callback("network available", [&] { (*static_cast<Task*>(data))(); });
}

void forget_handler(gpointer data, GClosure*) { delete static_cast<Task*>(data); }

}  // namespace

void run_later(std::chrono::milliseconds delay, std::function<void()> task) {
  if (!task) return;
  const auto milliseconds = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(delay.count(), 0));
  g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, run_task, new Task(std::move(task)), forget_task);
}

gulong on_network_available(std::function<void()> handler) {
  if (!handler) return 0;
  return g_signal_connect_data(g_network_monitor_get_default(), "network-changed", G_CALLBACK(on_network_changed),
                               new Task(std::move(handler)), forget_handler, GConnectFlags{});
}

void stop_network_listening(gulong listener) {
  auto* monitor = g_network_monitor_get_default();
  if (listener != 0 && g_signal_handler_is_connected(monitor, listener)) g_signal_handler_disconnect(monitor, listener);
}

}  // namespace tavoru::gtk
