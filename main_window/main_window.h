#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "page_rules/window_labels.h"
#include "platform/api.h"

namespace tavoru::main_window {

// The page rules know this label too: only this window shows a page's dialogs.
using page_rules::kMainWindowLabel;

// Builds the main window on the service's root page; failures are silent.
void create_main_window(platform::App& app, bool visible);

// Restores, shows and focuses the main window, creating it when missing;
// its page, if given up, is loaded anew.
void show_main_window(platform::App& app);

// How long a hidden start gives the desktop's tray to take the icon.
inline constexpr std::chrono::seconds kTrayWait{8};

// Close requests hide the window instead of closing it, to the tray; with no
// tray that shows the icon, the window would be out of reach, so it is
// minimised instead.
void handle_main_close_request(platform::App& app, platform::Window& window, platform::WindowEvent& event);

// A start without the window (at login) shows it minimised after kTrayWait
// when no tray shows the icon by then, so that the user can reach it.
void keep_reachable_without_tray(platform::App& app);

}  // namespace tavoru::main_window
