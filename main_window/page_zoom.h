#pragma once

// The zoom the user set for the service's pages, kept across starts in
// zoom.txt (state/page_zoom.h): written at each change and read when the
// main window is made.

#include "platform/api.h"

namespace tavoru::main_window {

// The stored zoom, or 1 when none is stored or it is unusable.
double remembered_page_zoom(platform::App& app);

void remember_page_zoom(platform::App& app, double zoom);

}  // namespace tavoru::main_window
