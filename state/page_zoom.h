#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "state/state_file.h"

namespace tavoru::state {

// Beyond what either engine's own steps reach, and short of a page too
// small to read or too large to use.
inline constexpr double kMinPageZoom = 0.25;
inline constexpr double kMaxPageZoom = 5.0;

// The factor in `text`: a number (base/decimal_number.h) from kMinPageZoom
// to kMaxPageZoom; nothing otherwise.
std::optional<double> parse_page_zoom(std::string_view text);

// The shortest text that reads back as `zoom` ("1.1", "0.67", "1").
std::string format_page_zoom(double zoom);

// zoom.txt: the zoom the user set for the service's pages, as a browser
// keeps a site's zoom. Absent or unusable: 1, the pages' own size.
extern const StateFile<double> kZoomFile;

}  // namespace tavoru::state
