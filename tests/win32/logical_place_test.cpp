/*
 * Checks how a stored window corner, in logical units, is turned back into physical pixels when
 * monitors differ in scale. The stored pair does not say which monitor it came from, so
 * physical_place has to find one whose scale gives a corner that would be saved the same way
 * again. A table of layouts covers corners with one reading, with several and with none.
 */
#include "platform/win32/desktop/logical_place.h"

#include <gtest/gtest.h>

#include <string>

namespace tavoru::win32 {
namespace {

// A per-monitor DPI aware process sees the virtual screen in physical pixels:
// MonitorFromPoint and CreateWindowExW take physical coordinates, and each
// monitor has its own DPI. References:
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-monitorfrompoint
// https://learn.microsoft.com/en-us/windows/win32/hidpi/high-dpi-desktop-application-development-on-windows
// The program stores a window's corner as physical / scale of its monitor.
platform::Monitor monitor(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height, double scale) {
  return platform::Monitor{{x, y}, {width, height}, scale};
}

// An empty expected means that no monitor can hold the corner, so there is no place to return.
struct Case {
  std::string layout;
  std::vector<platform::Monitor> monitors;
  platform::LogicalPosition stored;
  std::optional<PhysicalPlace> expected;
};

TEST(LogicalPlace, AStoredCornerComesBackThroughTheMonitorThatHoldsIt) {
  // The size decides which monitor shows most of the window. It grows with the scale: 990 x 705
  // pixels at 150 % and 1320 x 940 at 200 %.
  const platform::LogicalSize widget{660, 470};
  const auto primary = monitor(0, 0, 1920, 1080, 1.0);
  // For x = 1500 the primary shows 1920 - 1500 = 420 of 660 pixels, so its reading holds. For x =
  // 1700 it would show only 220, which leaves 1700 * 1.5 = 2550 on the other monitor. With x =
  // 1720 and two secondaries, 150 % gives 2580 and shows 840 of 990 pixels, while 200 % gives 3440
  // and shows the whole window. Rounding can move a corner by a pixel: 100 / 1.5 is stored as 67,
  // and 67 * 1.5 = 100.5 comes back as 101.
  const Case cases[] = {
      {"one monitor, the default corner", {primary}, {1236, 24}, PhysicalPlace{{1236, 24}, 1.0}},
      {"150 % right of a 100 % primary: saved at (2400, 150)",
       {primary, monitor(1920, 0, 2880, 1620, 1.5)},
       {1600, 100},
       PhysicalPlace{{2400, 150}, 1.5}},
      {"the same layout, saved on the primary near its right edge",
       {primary, monitor(1920, 0, 2880, 1620, 1.5)},
       {1236, 24},
       PhysicalPlace{{1236, 24}, 1.0}},
      {"saved at physical (1500, 100) on the primary, most of the window on it: both monitors hold the "
       "corner and would save it back, and the primary's reading wins (not 750 px away at 150 %)",
       {primary, monitor(1920, 0, 2880, 1620, 1.5)},
       {1500, 100},
       PhysicalPlace{{1500, 100}, 1.0}},
      {"the primary's reading would put most of the window on the 150 % monitor, which would save it as "
       "(1066, 66): only that monitor's reading comes back whole",
       {primary, monitor(1920, 0, 2880, 1620, 1.5)},
       {1700, 100},
       PhysicalPlace{{2550, 150}, 1.5}},
      {"two secondary monitors at 150 % and 200 % hold the corner and would save it back: the one that shows "
       "more of the window",
       {primary, monitor(1920, 0, 1500, 1000, 1.5), monitor(3420, 0, 3840, 2160, 2.0)},
       {1720, 0},
       PhysicalPlace{{3440, 0}, 2.0}},
      {"200 % below a 100 % primary: saved at (400, 2000)",
       {primary, monitor(0, 1080, 3840, 2160, 2.0)},
       {200, 1000},
       PhysicalPlace{{400, 2000}, 2.0}},
      {"the same layout, saved at physical (200, 750) with most of the window on the primary",
       {primary, monitor(0, 1080, 3840, 2160, 2.0)},
       {200, 750},
       PhysicalPlace{{200, 750}, 1.0}},
      {"150 % left of the primary, negative coordinates: saved at (-2400, 100)",
       {primary, monitor(-2880, 0, 2880, 1620, 1.5)},
       {-1600, 67},
       PhysicalPlace{{-2400, 101}, 1.5}},
      {"100 % right of a 125 % primary: saved at (2700, 50)",
       {monitor(0, 0, 2560, 1440, 1.25), monitor(2560, 0, 1920, 1080, 1.0)},
       {2700, 50},
       PhysicalPlace{{2700, 50}, 1.0}},
      {"on no monitor", {primary}, {-1500, 200}, std::nullopt},
      {"no monitors at all", {}, {100, 100}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const auto place = physical_place(c.stored, widget, c.monitors);
    // Comparing presence first keeps the lines below from reading an empty optional on either
    // side.
    ASSERT_EQ(place.has_value(), c.expected.has_value());
    if (!place) continue;
    EXPECT_EQ(place->corner.x, c.expected->corner.x);
    EXPECT_EQ(place->corner.y, c.expected->corner.y);
    EXPECT_DOUBLE_EQ(place->scale_factor, c.expected->scale_factor);
  }
}

}  // namespace
}  // namespace tavoru::win32
