#pragma once

// Puts a program window's pages under the rules: where they may go, which
// dialogs they may show, what they may launch or download, and what happens
// when their page process dies.

#include "platform/api.h"

namespace tavoru::page_rules {

// Sets `settings.on_new_window` and `settings.page` for the window labelled
// `settings.label`.
void guard_pages(platform::App& app, platform::WindowSettings& settings);

}  // namespace tavoru::page_rules
