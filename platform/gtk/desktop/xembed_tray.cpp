#include "platform/gtk/desktop/xembed_tray.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "platform/gtk/support/callback_guard.h"

// GTK 3 keeps the embedded tray icon as a deprecated class: it is still the
// toolkit's way to speak the XEmbed tray protocol.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace tavoru::gtk {
namespace {

GdkPixbuf* pixbuf_of(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t{image.width} * image.height * 4) {
    return nullptr;
  }
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                static_cast<int>(image.height), static_cast<int>(image.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

void add_search_path(GtkIconTheme* theme, const std::string& folder) {
  gchar** path = nullptr;
  gint count = 0;
  gtk_icon_theme_get_search_path(theme, &path, &count);
  bool present = false;
  for (gint i = 0; i < count && !present; ++i) present = folder == path[i];
  g_strfreev(path);
  if (!present) gtk_icon_theme_append_search_path(theme, folder.c_str());
}

class GtkXEmbedTray final : public XEmbedTray {
 public:
  GtkXEmbedTray(const platform::TraySettings& settings, const TrayIcon& icon, std::function<void()> on_embedding)
      : settings_(settings), on_embedding_(std::move(on_embedding)) {
    // The installed icon by its name, where the theme has it (the themes it
    // was installed in count too); else its largest pixels, which GTK scales
    // down to the tray's size.
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (!icon.theme_path.empty()) add_search_path(theme, icon.theme_path);
    if (gtk_icon_theme_has_icon(theme, icon.name.c_str())) {
      status_icon_ = gtk_status_icon_new_from_icon_name(icon.name.c_str());
    } else if (GdkPixbuf* pixbuf = icon.pixmaps.empty() ? nullptr : pixbuf_of(icon.pixmaps.back())) {
      status_icon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
      g_object_unref(pixbuf);
    } else {
      status_icon_ = gtk_status_icon_new_from_icon_name("application-x-executable");
    }
    gtk_status_icon_set_name(status_icon_, settings_.id.c_str());
    gtk_status_icon_set_title(status_icon_, settings_.tooltip.c_str());
    gtk_status_icon_set_tooltip_text(status_icon_, settings_.tooltip.c_str());
    build_menu();
    g_signal_connect(status_icon_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(status_icon_, "popup-menu", G_CALLBACK(on_popup_menu), this);
    g_signal_connect(status_icon_, "notify::embedded", G_CALLBACK(on_embedded_changed), this);
  }

  GtkXEmbedTray(const GtkXEmbedTray&) = delete;
  GtkXEmbedTray& operator=(const GtkXEmbedTray&) = delete;

  ~GtkXEmbedTray() override {
    g_signal_handlers_disconnect_by_data(status_icon_, this);
    gtk_status_icon_set_visible(status_icon_, FALSE);
    g_object_unref(status_icon_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }

  bool embedded() const override { return gtk_status_icon_is_embedded(status_icon_); }

 private:
  void build_menu() {
    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    for (const platform::MenuEntry& entry : settings_.menu) {
      GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
      g_object_set_data_full(G_OBJECT(item), "tavoru-entry-id", g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(on_menu_item), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    }
    gtk_widget_show_all(menu_);
  }

  void pop_up_menu(guint button, guint32 time) {
    gtk_menu_popup(GTK_MENU(menu_), nullptr, nullptr, gtk_status_icon_position_menu, status_icon_, button, time);
  }

  void deliver_click(platform::MouseButton button) {
    if (!settings_.on_icon_event) return;
    platform::TrayIconEvent event;
    event.kind = platform::TrayIconEvent::Kind::Click;
    event.button = button;
    event.state = platform::ButtonState::Up;
    settings_.on_icon_event(event);
  }

  static void on_activate(GtkStatusIcon*, gpointer data) {
    guard_callback("tray", [&] {
      auto* self = static_cast<GtkXEmbedTray*>(data);
      if (self->settings_.menu_on_left_click) self->pop_up_menu(1, gtk_get_current_event_time());
      self->deliver_click(platform::MouseButton::Left);
    });
  }

  static void on_popup_menu(GtkStatusIcon*, guint button, guint time, gpointer data) {
    guard_callback("tray", [&] {
      auto* self = static_cast<GtkXEmbedTray*>(data);
      self->pop_up_menu(button, time);
      self->deliver_click(platform::MouseButton::Right);
    });
  }

  static void on_menu_item(GtkMenuItem* item, gpointer data) {
    guard_callback("tray menu", [&] {
      auto* self = static_cast<GtkXEmbedTray*>(data);
      const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tavoru-entry-id"));
      if (id && self->settings_.on_menu) self->settings_.on_menu(id);
    });
  }

  static void on_embedded_changed(GObject*, GParamSpec*, gpointer data) {
    guard_callback("tray", [&] {
      auto* self = static_cast<GtkXEmbedTray*>(data);
      if (self->on_embedding_) self->on_embedding_();
    });
  }

  platform::TraySettings settings_;
  std::function<void()> on_embedding_;
  GtkStatusIcon* status_icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

}  // namespace

std::unique_ptr<XEmbedTray> create_xembed_tray(const platform::TraySettings& settings, const TrayIcon& icon,
                                               std::function<void()> on_embedding) {
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return nullptr;
  return std::make_unique<GtkXEmbedTray>(settings, icon, std::move(on_embedding));
}

}  // namespace tavoru::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
