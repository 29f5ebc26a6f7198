#include "platform/win32/desktop/logical_place.h"

#include <algorithm>
#include <cmath>

namespace tavoru::win32 {

namespace {

struct Span {
  double begin;
  double end;
};

double overlap(Span a, Span b) { return std::max(0.0, std::min(a.end, b.end) - std::max(a.begin, b.begin)); }

Span across(const platform::Monitor& monitor) {
  return {static_cast<double>(monitor.position.x), monitor.position.x + static_cast<double>(monitor.size.width)};
}

Span down(const platform::Monitor& monitor) {
  return {static_cast<double>(monitor.position.y), monitor.position.y + static_cast<double>(monitor.size.height)};
}

double scale_of(const platform::Monitor& monitor) { return monitor.scale_factor > 0 ? monitor.scale_factor : 1.0; }

// Physical pixels of the window's rectangle that the monitor shows.
double area_shown(const platform::Monitor& monitor, Span window_across, Span window_down) {
  return overlap(across(monitor), window_across) * overlap(down(monitor), window_down);
}

}  // namespace

std::optional<PhysicalPlace> physical_place(platform::LogicalPosition corner, platform::LogicalSize logical_size,
                                            const std::vector<platform::Monitor>& monitors) {
  struct Reading {
    PhysicalPlace place;
    bool saved_back_unchanged = false;
    bool primary = false;
    double shown = 0;  // logical pixels of the window on the monitor
  };
  std::optional<Reading> best;
  const auto better = [](const Reading& a, const Reading& b) {
    if (a.saved_back_unchanged != b.saved_back_unchanged) return a.saved_back_unchanged;
    if (a.primary != b.primary) return a.primary;
    return a.shown > b.shown;
  };
  for (const auto& monitor : monitors) {
    const double s = scale_of(monitor);
    const double x = std::round(corner.x * s);
    const double y = std::round(corner.y * s);
    const Span monitor_across = across(monitor);
    const Span monitor_down = down(monitor);
    if (x < monitor_across.begin || x >= monitor_across.end || y < monitor_down.begin || y >= monitor_down.end) {
      continue;
    }
    const Span window_across{x, x + logical_size.width * s};
    const Span window_down{y, y + logical_size.height * s};
    // Windows gives a window the scale of the monitor that shows most of it,
    // and that scale divides its corner when it is saved: a reading is the
    // place it was saved from only if a window there gets this monitor's
    // scale again.
    const platform::Monitor* scaled_by = &monitor;
    for (const auto& other : monitors) {
      if (area_shown(other, window_across, window_down) > area_shown(*scaled_by, window_across, window_down)) {
        scaled_by = &other;
      }
    }
    Reading reading;
    reading.place = PhysicalPlace{{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, s};
    reading.saved_back_unchanged = scale_of(*scaled_by) == s;
    reading.primary = monitor.position.x == 0 && monitor.position.y == 0;
    reading.shown = area_shown(monitor, window_across, window_down) / (s * s);
    if (!best || better(reading, *best)) best = reading;
  }
  if (!best) return std::nullopt;
  return best->place;
}

}  // namespace tavoru::win32
