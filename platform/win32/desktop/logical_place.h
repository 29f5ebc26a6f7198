#pragma once

// Where a stored logical point lies in physical pixels. Each monitor has its
// own scale, so logical pixels are not one space: the program stores a
// window's corner as its physical corner divided by the scale of the monitor
// the window was on, and only that monitor turns the point back.

#include <optional>
#include <vector>

#include "platform/api.h"

namespace tavoru::win32 {

struct PhysicalPlace {
  platform::PhysicalPosition corner;
  double scale_factor = 1.0;
};

// The physical corner of a window of `logical_size` whose corner was stored
// as `corner`: through the monitor that holds the corner once multiplied by
// its scale. Where several do (their logical spans overlap), the reading
// that would be saved back unchanged (a window there gets that monitor's
// scale, from the monitor that shows most of it) wins; among several such,
// the primary monitor's, then the one that shows most of the window. None
// when no monitor holds the corner.
std::optional<PhysicalPlace> physical_place(platform::LogicalPosition corner, platform::LogicalSize logical_size,
                                            const std::vector<platform::Monitor>& monitors);

}  // namespace tavoru::win32
