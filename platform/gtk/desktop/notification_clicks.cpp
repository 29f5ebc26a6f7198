#include "platform/gtk/desktop/notification_clicks.h"

#include <map>
#include <string_view>
#include <utility>

#include "base/handoff.h"
#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {
namespace {

constexpr const char* kServer = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
// Servers that keep notices in a history close them late or never; the
// oldest stop being watched past this many.
constexpr std::size_t kMostWatched = 64;

// The process has one session bus and one UI thread: one record of the
// program's open notices, each with the token the server gave for it.
struct Clicks {
  std::function<void(std::string)> handler;
  GDBusConnection* bus = nullptr;  // the one subscribed to
  std::map<guint32, std::string> open;
};

Clicks& clicks() {
  static Clicks state;
  return state;
}

void on_server_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                      GVariant* parameters, gpointer) {
  guard_callback("notification click", [&] {
    Clicks& state = clicks();
    const std::string_view name(signal);
    if (name == "ActivationToken" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 id = 0;
      const char* token = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &token);
      const auto found = state.open.find(id);
      if (found != state.open.end() && base::is_activation_token(token)) found->second = token;
    } else if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      guint32 id = 0;
      const char* action = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &action);
      const auto found = state.open.find(id);
      if (found == state.open.end() || std::string_view(action) != "default") return;
      std::string token = std::exchange(found->second, {});
      if (state.handler) state.handler(std::move(token));
    } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 id = 0;
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      state.open.erase(id);
    }
  });
}

}  // namespace

void on_notification_click(std::function<void(std::string token)> handler) { clicks().handler = std::move(handler); }

void watch_notification_clicks(GDBusConnection* bus, guint32 id) {
  Clicks& state = clicks();
  if (state.bus != bus) {
    // Only the server's own signals: the bus matches the sender against the
    // name's owner.
    g_dbus_connection_signal_subscribe(bus, kServer, kServer, nullptr, kServerPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, on_server_signal, nullptr, nullptr);
    state.bus = bus;
    state.open.clear();
  }
  state.open.emplace(id, std::string());
  if (state.open.size() > kMostWatched) state.open.erase(state.open.begin());
}

}  // namespace tavoru::gtk
