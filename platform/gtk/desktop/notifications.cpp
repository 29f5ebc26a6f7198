#include "platform/gtk/desktop/notifications.h"

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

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

// A notification's button, and what it is known by once shown.
struct Button {
  NotificationButton button;
  std::string server;  // the server's unique name, the only sender of its signals
  guint32 id = 0;
  guint action_signal = 0;
  guint closed_signal = 0;
};

struct Notification {
  NotificationSource source;
  std::string title;
  std::string body;
  std::function<void(const base::Status&)> shown;
  GDBusConnection* bus = nullptr;  // owned once the bus is there
  bool clickable = false;          // sent with the default action
  std::optional<NotificationButton> button{};  // shown where the server offers actions
  bool markup = false;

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

constexpr const char* kButtonKey = "tavoru-botao";

GVariant* notify_parameters(const Notification& notification, bool markup, bool clickable, bool with_button = false) {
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
  if (clickable && with_button && notification.button) {
    g_variant_builder_add(&actions, "s", kButtonKey);
    g_variant_builder_add(&actions, "s", valid_dbus_text(notification.button->label).c_str());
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

void forget_button(gpointer data) { delete static_cast<Button*>(data); }

// Both signals hold the button; the first of them to end the notification
// lets go of both.
void stop_listening(GDBusConnection* bus, Button& button) {
  const guint action_signal = std::exchange(button.action_signal, 0);
  const guint closed_signal = std::exchange(button.closed_signal, 0);
  if (closed_signal != 0) g_dbus_connection_signal_unsubscribe(bus, closed_signal);
  if (action_signal != 0) g_dbus_connection_signal_unsubscribe(bus, action_signal);
}

void on_button_signal(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                      GVariant* parameters, gpointer data) {
  guard_callback("notification button", [&] {
    auto& button = *static_cast<Button*>(data);
    if (!sender || button.server != sender) return;
    guint32 id = 0;
    const char* key = "";
    if (std::string_view(signal) == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      g_variant_get(parameters, "(u&s)", &id, &key);
    } else if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
    } else {
      return;
    }
    if (id != button.id) return;
    const bool chosen = std::string_view(signal) == "ActionInvoked" && std::string_view(key) == kButtonKey;
    const auto on_chosen = button.button.on_chosen;
    if (std::string_view(signal) == "NotificationClosed") stop_listening(bus, button);
    if (chosen && on_chosen) on_chosen();
  });
}

void on_notify_with_button_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Button> button(static_cast<Button*>(data));
  guard_callback("notification", [&] {
    auto* bus = G_DBUS_CONNECTION(source);
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(bus, result, nullptr);
    if (!reply) return;
    g_variant_get(reply, "(u)", &button->id);
    // A click on the notice itself does what a click on any of them does.
    watch_notification_clicks(bus, button->id);
    // The closed signal owns the button; the action signal only borrows it.
    Button* listening = button.release();
    listening->action_signal = g_dbus_connection_signal_subscribe(
        bus, listening->server.c_str(), kServer, "ActionInvoked", kServerPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        on_button_signal, listening, nullptr);
    listening->closed_signal = g_dbus_connection_signal_subscribe(
        bus, listening->server.c_str(), kServer, "NotificationClosed", kServerPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_button_signal, listening, forget_button);
  });
}

void on_server_owner(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> notification(static_cast<Notification*>(data));
  guard_callback("notification", [&] {
    g_autoptr(GVariant) owner = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    const char* server = nullptr;
    if (owner) g_variant_get(owner, "(&s)", &server);
    const bool markup = notification->markup;
    if (!server) {
      GDBusConnection* bus = notification->bus;
      g_dbus_connection_call(bus, kServer, kServerPath, kServer, "Notify",
                             notify_parameters(*notification, markup, notification->clickable),
                             G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_done,
                             notification.release());
      return;
    }
    // Sent to the owner the button's signals will come from.
    auto* button = new Button{*notification->button, server, 0, 0, 0};
    g_dbus_connection_call(notification->bus, server, kServerPath, kServer, "Notify",
                           notify_parameters(*notification, markup, true, true), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_with_button_done, button);
  });
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Notification> notification(static_cast<Notification*>(data));
  guard_callback("notification", [&] {
    g_autoptr(GVariant) capabilities = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    notification->clickable = has_capability(capabilities, "actions");
    if (notification->button && notification->clickable) {
      notification->markup = has_capability(capabilities, "body-markup");
      GDBusConnection* bus = notification->bus;
      g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetNameOwner", g_variant_new("(s)", kServer), G_VARIANT_TYPE("(s)"),
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_server_owner, notification.release());
      return;
    }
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

void send_notification_with_button(const NotificationSource& source, const std::string& title,
                                   const std::string& body, NotificationButton button) {
  auto* notification = new Notification{source, title, body, {}};
  notification->button = std::move(button);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, notification);
}

}  // namespace tavoru::gtk
