#include "tray/tray.h"

#include <string_view>

#include "base/identity.h"
#include "main_window/main_window.h"
#include "widgets/widget_window.h"

namespace tavoru::tray {
namespace {

constexpr std::string_view kTrayId = "tavoru";
constexpr std::string_view kOpenEntry = "abrir";
constexpr std::string_view kWidgetsEntry = "widgets";
constexpr std::string_view kQuitEntry = "sair";

}  // namespace

base::Status build_tray(platform::App& app) {
  platform::TraySettings settings;
  settings.id = std::string(kTrayId);
  settings.tooltip = std::string(base::kProductName);
  settings.menu = {
      {std::string(kOpenEntry), "Abrir o Tavoru"},
      {std::string(kWidgetsEntry), "Mostrar/ocultar widgets"},
      {std::string(kQuitEntry), "Sair"},
  };
  settings.menu_on_left_click = false;
  settings.on_menu = [&app](const std::string& entry_id) { handle_tray_menu(app, entry_id); };
  settings.on_icon_event = [&app](const platform::TrayIconEvent& event) { handle_tray_icon_event(app, event); };
  return app.build_tray(std::move(settings));
}

void handle_tray_menu(platform::App& app, const std::string& entry_id) {
  if (entry_id == kOpenEntry) {
    main_window::show_main_window(app);
  } else if (entry_id == kWidgetsEntry) {
    toggle_widget_window(app);
  } else if (entry_id == kQuitEntry) {
    app.exit(0);
  }
}

void toggle_widget_window(platform::App& app) {
  const auto window = app.window(widgets::kWidgetWindowLabel);
  if (!window) {
    widgets::open_widget_window(app);
    return;
  }
  // When visibility cannot be told, showing is the useful guess.
  const auto visible = window->is_visible();
  if (visible && *visible) {
    window->hide().drop();
  } else {
    window->show().drop();
  }
}

void handle_tray_icon_event(platform::App& app, const platform::TrayIconEvent& event) {
  // The right button's release opens the menu on its own.
  if (event.kind == platform::TrayIconEvent::Kind::Click && event.button == platform::MouseButton::Left &&
      event.state == platform::ButtonState::Up) {
    main_window::show_main_window(app);
  }
}

}  // namespace tavoru::tray
