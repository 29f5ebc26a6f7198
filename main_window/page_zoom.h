#pragma once

// The zoom the user set for the service's pages, kept across starts as a
// browser keeps a site's zoom: "zoom.txt" holds the factor as a decimal
// number ("1.25"), written at each change and read when the main window is
// made.

#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::main_window {

// Beyond what either engine's own steps reach, and short of a page too
// small to read or too large to use.
inline constexpr double kMinPageZoom = 0.25;
inline constexpr double kMaxPageZoom = 5.0;

// The factor in `text`, when it is a plain decimal number (digits with an
// optional fraction) from kMinPageZoom to kMaxPageZoom; nothing otherwise.
std::optional<double> parse_page_zoom(std::string_view text);

// The shortest text that reads back as `zoom` ("1.1", "0.67", "1").
std::string format_page_zoom(double zoom);

// The stored zoom, or 1 when none is stored or it is unusable.
double remembered_page_zoom(platform::App& app);

void remember_page_zoom(platform::App& app, double zoom);

}  // namespace tavoru::main_window
