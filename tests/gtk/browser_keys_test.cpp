#include <gtest/gtest.h>

#include <optional>

#include "platform/gtk/windows/browser_keys.h"

namespace tavoru::gtk {
namespace {

TEST(BrowserKeys, ControlWithPlusMinusZeroZoomsAndF5OrControlRReloads) {
  using namespace keys;
  struct Case {
    KeyPress press;
    std::optional<BrowserKey> key;
  } cases[] = {
      {{kPlus, true, false}, BrowserKey::ZoomIn},
      {{kEqual, true, false}, BrowserKey::ZoomIn},  // "+" without Shift on most layouts
      {{kKpAdd, true, false}, BrowserKey::ZoomIn},
      {{kMinus, true, false}, BrowserKey::ZoomOut},
      {{kKpSubtract, true, false}, BrowserKey::ZoomOut},
      {{kZero, true, false}, BrowserKey::ZoomReset},
      {{kKp0, true, false}, BrowserKey::ZoomReset},
      {{kF5, false, false}, BrowserKey::Reload},
      {{kF5, true, false}, BrowserKey::Reload},
      {{kLowerR, true, false}, BrowserKey::Reload},
      {{kUpperR, true, false}, BrowserKey::Reload},
      {{kLowerR, false, false}, std::nullopt},  // typing in the page
      {{kPlus, false, false}, std::nullopt},
      {{kZero, false, false}, std::nullopt},
      {{kPlus, true, true}, std::nullopt},  // Ctrl+Alt is a layout's third level
      {{kF5, false, true}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser_key(c.press), c.key) << c.press.keyval << " control " << c.press.control;
  }
}

TEST(BrowserKeys, ZoomStepsThroughTheLevelsAndStopsAtTheEnds) {
  EXPECT_DOUBLE_EQ(next_zoom_level(1.0, true), 1.1);
  EXPECT_DOUBLE_EQ(next_zoom_level(1.0, false), 0.9);
  EXPECT_DOUBLE_EQ(next_zoom_level(1.05, true), 1.1);
  EXPECT_DOUBLE_EQ(next_zoom_level(1.05, false), 1.0);
  EXPECT_DOUBLE_EQ(next_zoom_level(3.0, true), 3.0);
  EXPECT_DOUBLE_EQ(next_zoom_level(0.3, false), 0.3);
  EXPECT_DOUBLE_EQ(next_zoom_level(5.0, false), 3.0);
  double level = 1.0;
  for (int i = 0; i < 20; ++i) level = next_zoom_level(level, false);
  EXPECT_DOUBLE_EQ(level, 0.3);
}

}  // namespace
}  // namespace tavoru::gtk
