#include "platform/gtk/desktop/status_notifier.h"

#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/handoff.h"
#include "platform/gtk/desktop/menu_label.h"
#include "platform/gtk/support/tray_pixmap.h"

namespace tavoru::gtk {
namespace {

using base::Result;
using platform::TrayIconEvent;

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

constexpr const char* kItemInterfaceXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Each item of the process gets a bus name of its own, as the protocol asks.
std::string next_bus_name() {
  static std::atomic<unsigned> counter{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

struct Pixmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> argb;
};

class DbusStatusNotifier final : public StatusNotifier {
 public:
  DbusStatusNotifier(platform::TraySettings settings, TrayIcon icon, StatusNotifierHooks hooks)
      : settings_(std::move(settings)),
        hooks_(std::move(hooks)),
        icon_name_(std::move(icon.name)),
        icon_theme_path_(std::move(icon.theme_path)) {
    for (const RgbaImage& image : icon.pixmaps) {
      if (auto argb = tray_pixmap(image)) {
        pixmaps_.push_back(
            Pixmap{static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height), std::move(*argb)});
      }
    }
  }

  DbusStatusNotifier(const DbusStatusNotifier&) = delete;
  DbusStatusNotifier& operator=(const DbusStatusNotifier&) = delete;

  ~DbusStatusNotifier() override {
    if (registering_ != nullptr) {
      g_cancellable_cancel(registering_);
      g_object_unref(registering_);
    }
    if (watch_id_ != 0) g_bus_unwatch_name(watch_id_);
    if (owner_id_ != 0) g_bus_unown_name(owner_id_);
    if (registration_id_ != 0) g_dbus_connection_unregister_object(connection_, registration_id_);
    for (DbusmenuMenuitem* item : items_) g_signal_handlers_disconnect_by_data(item, this);
    if (menu_server_ != nullptr) g_object_unref(menu_server_);
    if (menu_root_ != nullptr) g_object_unref(menu_root_);
    if (connection_ != nullptr) {
      // Sends the name's release before the process may end.
      g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
  }

  bool registered() const override { return registered_; }

  base::Status start() {
    g_autoptr(GError) error = nullptr;
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection_ == nullptr) return base::Status::failure(std::string("session bus: ") + error->message);

    build_menu();

    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kItemInterfaceXml, &error);
    if (node == nullptr) return base::Status::failure(error->message);
    static const GDBusInterfaceVTable vtable = {&DbusStatusNotifier::on_method_call,
                                                &DbusStatusNotifier::on_get_property, nullptr, {}};
    registration_id_ =
        g_dbus_connection_register_object(connection_, kItemPath, node->interfaces[0], &vtable, this, nullptr, &error);
    if (registration_id_ == 0) return base::Status::failure(std::string("tray item: ") + error->message);

    bus_name_ = next_bus_name();
    owner_id_ = g_bus_own_name_on_connection(connection_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                             &DbusStatusNotifier::on_name_acquired, nullptr, this, nullptr);
    return base::Status::success();
  }

 private:
  void build_menu() {
    menu_server_ = dbusmenu_server_new(kMenuPath);
    menu_root_ = dbusmenu_menuitem_new();
    for (const platform::MenuEntry& entry : settings_.menu) {
      DbusmenuMenuitem* item = dbusmenu_menuitem_new();
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(entry.text).c_str());
      dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
      g_object_set_data_full(G_OBJECT(item), "tavoru-entry-id", g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(&DbusStatusNotifier::on_item_activated),
                       this);
      dbusmenu_menuitem_child_append(menu_root_, item);
      items_.push_back(item);
      g_object_unref(item);  // the root holds it now
    }
    dbusmenu_server_set_root(menu_server_, menu_root_);
  }

  // Registration needs our name; a watcher that starts or restarts later is
  // told again when it shows up.
  static void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<DbusStatusNotifier*>(data);
    if (self->watch_id_ != 0) return;
    self->watch_id_ =
        g_bus_watch_name_on_connection(self->connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       &DbusStatusNotifier::on_watcher_appeared,
                                       &DbusStatusNotifier::on_watcher_vanished, self, nullptr);
  }

  static void on_watcher_appeared(GDBusConnection* connection, const gchar*, const gchar* owner, gpointer data) {
    auto* self = static_cast<DbusStatusNotifier*>(data);
    // The reply comes back to the item only while it exists: the call is
    // cancelled when the item goes.
    g_cancellable_cancel(self->registering_);
    g_clear_object(&self->registering_);
    self->registering_ = g_cancellable_new();
    g_dbus_connection_call(connection, owner, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", self->bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           self->registering_, &DbusStatusNotifier::on_registered, self);
  }

  static void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    static_cast<DbusStatusNotifier*>(data)->set_registered(reply != nullptr);
  }

  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<DbusStatusNotifier*>(data);
    g_cancellable_cancel(self->registering_);
    self->set_registered(false);
  }

  void set_registered(bool registered) {
    const bool changed = registered != registered_;
    registered_ = registered;
    // Told also when nothing changed: the first word on whether a watcher
    // is there at all.
    if (!hooks_.on_registration || (!changed && told_)) return;
    told_ = true;
    try {
      hooks_.on_registration();
    } catch (...) {
      // The keeper's handler must not unwind through the main loop.
    }
  }

  static void on_item_activated(DbusmenuMenuitem* item, guint, gpointer data) {
    auto* self = static_cast<DbusStatusNotifier*>(data);
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tavoru-entry-id"));
    if (id == nullptr || !self->settings_.on_menu) return;
    try {
      self->settings_.on_menu(id);
    } catch (...) {
      // The program's handler must not unwind through the main loop.
    }
  }

  void deliver_click(platform::MouseButton button) {
    if (!settings_.on_icon_event) return;
    TrayIconEvent event;
    event.kind = TrayIconEvent::Kind::Click;
    event.button = button;
    event.state = platform::ButtonState::Up;
    try {
      settings_.on_icon_event(event);
    } catch (...) {
      // As above.
    }
  }

  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<DbusStatusNotifier*>(data);
    // Answered first, so a handler that runs long never holds the host up.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const std::string_view name(method);
    if (name == "ProvideXdgActivationToken") {
      const char* token = nullptr;
      g_variant_get(parameters, "(&s)", &token);
      if (token && base::is_activation_token(token) && self->hooks_.on_activation_token) {
        try {
          self->hooks_.on_activation_token(token);
        } catch (...) {
          // As below.
        }
      }
    } else if (name == "Activate") {
      self->deliver_click(platform::MouseButton::Left);
    } else if (name == "ContextMenu") {
      self->deliver_click(platform::MouseButton::Right);  // the host opens the menu itself
    } else if (name == "SecondaryActivate") {
      self->deliver_click(platform::MouseButton::Middle);
    }
  }

  // Every size: a host takes the one nearest to what it draws.
  GVariant* pixmap_variant() const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const Pixmap& pixmap : pixmaps_) {
      GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
      g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
    }
    return g_variant_builder_end(&builder);
  }

  static GVariant* empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError** error, gpointer data) {
    const auto* self = static_cast<const DbusStatusNotifier*>(data);
    const std::string_view name(property);
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(self->settings_.id.c_str());
    if (name == "Title") return g_variant_new_string(self->settings_.tooltip.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return self->pixmap_variant();
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return empty_pixmaps();
    if (name == "IconName") return g_variant_new_string(self->icon_name_.c_str());
    if (name == "IconThemePath") return g_variant_new_string(self->icon_theme_path_.c_str());
    if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName") {
      return g_variant_new_string("");
    }
    if (name == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "", self->pixmap_variant(), self->settings_.tooltip.c_str(), "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(self->settings_.menu_on_left_click);
    if (name == "Menu") return g_variant_new_object_path(kMenuPath);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
  }

  platform::TraySettings settings_;
  StatusNotifierHooks hooks_;
  std::string icon_name_;
  std::string icon_theme_path_;
  std::vector<Pixmap> pixmaps_;
  GDBusConnection* connection_ = nullptr;
  DbusmenuServer* menu_server_ = nullptr;
  DbusmenuMenuitem* menu_root_ = nullptr;
  std::vector<DbusmenuMenuitem*> items_;  // owned by the root
  std::string bus_name_;
  guint registration_id_ = 0;
  guint owner_id_ = 0;
  guint watch_id_ = 0;
  GCancellable* registering_ = nullptr;
  bool registered_ = false;
  bool told_ = false;
};

}  // namespace

Result<std::unique_ptr<StatusNotifier>> create_status_notifier(platform::TraySettings settings, TrayIcon icon,
                                                               StatusNotifierHooks hooks) {
  auto notifier = std::make_unique<DbusStatusNotifier>(std::move(settings), std::move(icon), std::move(hooks));
  if (base::Status started = notifier->start(); !started) {
    return Result<std::unique_ptr<StatusNotifier>>::failure(started.error());
  }
  return std::unique_ptr<StatusNotifier>(std::move(notifier));
}

}  // namespace tavoru::gtk
