#pragma once

#include <array>
#include <string_view>

#include "state/autostart.h"
#include "state/page_zoom.h"
#include "state/widget_code.h"
#include "state/widget_position.h"

namespace tavoru::state {

// Every file the program keeps between runs; the manual page's FILES
// section lists the same.
inline auto state_file_names() {
  return std::to_array({kWidgetCodeFile.name, kPositionFile.name, kAutostartFile.name, kZoomFile.name});
}

}  // namespace tavoru::state
