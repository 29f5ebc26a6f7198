#pragma once

#include <string>

#include "platform/api.h"

namespace tavoru::tray {

// Builds the tray icon and its three-entry menu.
base::Status build_tray(platform::App& app);

void handle_tray_menu(platform::App& app, const std::string& entry_id);
void toggle_widget_window(platform::App& app);
void handle_tray_icon_event(platform::App& app, const platform::TrayIconEvent& event);

}  // namespace tavoru::tray
