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

}  // namespace

std::optional<PhysicalPlace> physical_place(platform::LogicalPosition corner, platform::LogicalSize logical_size,
                                            const std::vector<platform::Monitor>& monitors) {
  std::optional<PhysicalPlace> best;
  double best_shown = -1;
  for (const auto& monitor : monitors) {
    const double s = monitor.scale_factor > 0 ? monitor.scale_factor : 1.0;
    const double x = std::round(corner.x * s);
    const double y = std::round(corner.y * s);
    const Span across{static_cast<double>(monitor.position.x), monitor.position.x + static_cast<double>(monitor.size.width)};
    const Span down{static_cast<double>(monitor.position.y), monitor.position.y + static_cast<double>(monitor.size.height)};
    if (x < across.begin || x >= across.end || y < down.begin || y >= down.end) continue;
    const double shown = overlap(across, {x, x + logical_size.width * s}) / s *
                         (overlap(down, {y, y + logical_size.height * s}) / s);
    if (shown <= best_shown) continue;
    best_shown = shown;
    best = PhysicalPlace{{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, s};
  }
  return best;
}

}  // namespace tavoru::win32
