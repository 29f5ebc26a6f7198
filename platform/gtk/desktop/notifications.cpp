#include "platform/gtk/desktop/notifications.h"

#include <gio/gio.h>

#include <memory>
#include <string_view>

#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/desktop/notification_clicks.h"
#include "platform/gtk/desktop/notification_text.h"

namespace tavoru::gtk {

namespace {

constexpr const char* kServer = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
// A server that does not say what it renders within this time is taken to
// render plain text; the notification still goes out.
constexpr int kCapabilitiesTimeoutMs = 5000;

struct Notification {
  NotificationSource source;
  std::string title;
  std::string body;
  std::function<void(const base::Status&)> shown;
  GDBusConnection* bus = nullptr;  // owned once the bus is there
  bool clickable = false;          // sent with the default action

  void tell(const GError* error) const {
    if (!shown) return;
    if (!error) return shown(base::Status::success());
    // A server's refusal comes as "GDBus.Error:NAME: words"; the words alone.
    g_autoptr(GError) copy = g_error_copy(error);
    g_dbus_error_strip_remote_error(copy);
    shown(base::Status::failure(copy->message));
  }

  ~Notification() {
    if (bus) g_object_unref(bus);
  }
};

// D-Bus strings carry neither a NUL nor invalid UTF-8. Given the length, the
// conversion takes a NUL for an invalid byte too and replaces it with U+FFFD,
// so the text arrives whole and shows where the character was.
std::string valid_dbus_text(std::string_view text) {
  g_autofree char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  return valid;
}

bool has_capability(GVariant* capabilities, std::string_view wanted) {
  if (!capabilities) return false;
  g_autoptr(GVariantIter) names = nullptr;
  g_variant_get(capabilities, "(as)", &names);
  const char* name = nullptr;
  while (g_variant_iter_next(names, "&s", &name)) {
    if (std::string_view(name) == wanted) return true;
  }
  return false;
}

GVariant* notify_parameters(const Notification& notification, bool markup, bool clickable) {
  const std::string title = valid_dbus_text(notification.title);
  const std::string body = notification_body(valid_dbus_text(notification.body), markup);
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The default action is a click on the notice itself, not a button;
  // offered only to servers that take actions, since some that do not would
  // show the notice as a dialog instead.
  if (clickable) {
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "");
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // Lets the server show the application's name and icon from its entry.
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(notification.source.desktop_entry.c_str()));
  return g_variant_new("(susssasa{sv}i)", notification.source.app_name.c_str(), 0u, "", title.c_str(), body.c_str(),
                       &actions, &hints, -1);
}

void on_notify_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> notification(static_cast<Notification*>(data));
  guard_callback("notification", [&] {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    notification->tell(error);
    if (!reply || !notification->clickable) return;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    watch_notification_clicks(G_DBUS_CONNECTION(source), id);
  });
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> notification(static_cast<Notification*>(data));
  guard_callback("notification", [&] {
    g_autoptr(GVariant) capabilities = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    notification->clickable = has_capability(capabilities, "actions");
    GDBusConnection* bus = notification->bus;
    GVariant* parameters = notify_parameters(*notification, has_capability(capabilities, "body-markup"),
                                             notification->clickable);
    g_dbus_connection_call(bus, kServer, kServerPath, kServer, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_done, notification.release());
  });
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> notification(static_cast<Notification*>(data));
  guard_callback("notification", [&] {
    g_autoptr(GError) error = nullptr;
    notification->bus = g_bus_get_finish(result, &error);
    if (!notification->bus) return notification->tell(error);
    // Asked each time: the server may be replaced while the program runs.
    GDBusConnection* bus = notification->bus;
    g_dbus_connection_call(bus, kServer, kServerPath, kServer, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, kCapabilitiesTimeoutMs, nullptr, on_capabilities,
                           notification.release());
  });
}

}  // namespace

void send_notification(const NotificationSource& source, const std::string& title, const std::string& body,
                       std::function<void(const base::Status&)> shown) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new Notification{source, title, body, std::move(shown)});
}

}  // namespace tavoru::gtk
