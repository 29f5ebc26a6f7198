#include <gtest/gtest.h>

#include "platform/gtk/windows/hidden_drawing.h"

namespace tavoru::gtk {
namespace {

platform::WindowSettings settings(bool visible, bool resizable, bool on_wallpaper, const char* url) {
  platform::WindowSettings result;
  result.visible = visible;
  result.resizable = resizable;
  result.always_on_bottom = on_wallpaper;
  result.url = url;
  return result;
}

TEST(HiddenDrawing, AProgramWindowKeepsItsLastFrameAndOneStartingHiddenDrawsItsPageOffscreenFirst) {
  constexpr const char* kPage = "https://example.test/";
  const struct Case {
    const char* what;
    bool program_window;
    platform::WindowSettings settings;
    HiddenDrawing expected;
  } cases[] = {
      {"shown program window", true, settings(true, true, false, kPage), HiddenDrawing::LastFrame},
      {"program window starting hidden", true, settings(false, true, false, kPage),
       HiddenDrawing::FirstFrameOffscreen},
      {"starting hidden without a page", true, settings(false, true, false, ""), HiddenDrawing::LastFrame},
      {"starting hidden at a fixed size", true, settings(false, false, false, kPage), HiddenDrawing::LastFrame},
      {"on the wallpaper layer", true, settings(true, false, true, kPage), HiddenDrawing::None},
      {"on the wallpaper layer, starting hidden", true, settings(false, true, true, kPage), HiddenDrawing::None},
      {"popup", false, settings(true, true, false, kPage), HiddenDrawing::None},
      {"popup starting hidden", false, settings(false, true, false, kPage), HiddenDrawing::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hidden_drawing(c.program_window, c.settings), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tavoru::gtk
