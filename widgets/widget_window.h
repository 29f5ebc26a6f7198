#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace tavoru::widgets {

inline constexpr std::string_view kWidgetWindowLabel = "widgets";
inline constexpr double kWidgetWidth = 660;
inline constexpr double kWidgetHeight = 470;

// The service's widget page for `code`.
std::string widget_page_url(std::string_view code);

// 24 logical pixels from the primary monitor's top and right edges; (40, 40)
// without a monitor.
platform::LogicalPosition default_widget_position(const std::optional<platform::Monitor>& primary);

// Whether a widget window at `position` would show on any of `monitors`.
bool is_on_some_monitor(platform::LogicalPosition position, const std::vector<platform::Monitor>& monitors);

// Opens or reloads the widget window for the code stored in widget.txt.
void open_widget_window(platform::App& app);

// Saves the position on moves, hides the window on close requests.
void handle_widget_window_event(platform::App& app, platform::Window& window, platform::WindowEvent& event);

}  // namespace tavoru::widgets
