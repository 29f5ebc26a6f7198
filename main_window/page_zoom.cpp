#include "main_window/page_zoom.h"

#include <cmath>

#include "state/page_zoom.h"

namespace tavoru::main_window {

double remembered_page_zoom(platform::App& app) { return *state::read_state(app, state::kZoomFile); }

void remember_page_zoom(platform::App& app, double zoom) {
  // An engine that reports a zoom out of range gets it back next time as
  // the nearest one in range. A zoom that cannot be stored is only lost at
  // the next start.
  if (!std::isfinite(zoom)) return;
  const double kept = std::fmin(std::fmax(zoom, state::kMinPageZoom), state::kMaxPageZoom);
  state::write_state(app, state::kZoomFile, kept).drop();
}

}  // namespace tavoru::main_window
