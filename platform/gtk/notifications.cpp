#include "platform/gtk/notifications.h"

#include <gio/gio.h>

#include <memory>

#include "platform/gtk/callback_guard.h"

namespace tavoru::gtk {

namespace {

struct Notification {
  std::string app_name;
  std::string title;
  std::string body;
};

GVariant* notify_parameters(const Notification& notification) {
  // Servers may read the body as markup; escaped, it shows as written.
  g_autofree char* body = g_markup_escape_text(notification.body.c_str(), -1);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  return g_variant_new("(susssasa{sv}i)", notification.app_name.c_str(), 0u, "", notification.title.c_str(), body,
                       &actions, &hints, -1);
}

void on_notify_done(GObject* source, GAsyncResult* result, gpointer) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> notification(static_cast<Notification*>(data));
  guard_callback("notification", [&] {
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
    if (!bus) return;
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", notify_parameters(*notification),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_done, nullptr);
  });
}

}  // namespace

void send_notification(const std::string& app_name, const std::string& title, const std::string& body) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Notification{app_name, title, body});
}

}  // namespace tavoru::gtk
