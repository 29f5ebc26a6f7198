#pragma once

#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::main_window {

inline constexpr std::string_view kMainWindowLabel = "main";

// Builds the main window on the service's root page; failures are silent.
void create_main_window(platform::App& app, bool visible);

// Restores, shows and focuses the main window, creating it when missing;
// its page, if given up, is loaded anew.
void show_main_window(platform::App& app);

// Close requests hide the window instead of closing it.
void handle_main_close_request(platform::Window& window, platform::WindowEvent& event);

}  // namespace tavoru::main_window
