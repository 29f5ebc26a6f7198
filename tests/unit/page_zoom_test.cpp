/*
 * Checks how the page zoom of the main window survives between starts. A window is created on the
 * fake application, its zoom-change callback is called by hand, and the text left in zoom.txt is
 * compared. The stored text is then fed back in, so parsing, formatting and the limits of 0.25 and
 * 5 are checked against each other. Tests share state only through the fixture's files and
 * application.
 */
#include "main_window/page_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "main_window/main_window.h"
#include "tests/fake/stored_state.h"

namespace tavoru::main_window {
namespace {

class PageZoom : public fake::StoredStateTest {
 protected:
  // Looks the window up afresh on each call, so it finds the new window after the list was cleared
  // and another was built.
  fake::FakeWindow* main() { return app.fake_window("main"); }
};

TEST_F(PageZoom, TheMainWindowStartsAtTheStoredZoomAndStoresEachNewOne) {
  create_main_window(app, true);
  ASSERT_NE(main(), nullptr);
  EXPECT_EQ(main()->settings.zoom, 1.0);  // nothing stored yet
  EXPECT_EQ(stored("zoom.txt"), "");      // and nothing written at creation

  ASSERT_TRUE(main()->settings.on_zoom_changed);
  main()->settings.on_zoom_changed(1.25);
  EXPECT_EQ(stored("zoom.txt"), "1.25");
  main()->settings.on_zoom_changed(1.0);  // Ctrl 0
  EXPECT_EQ(stored("zoom.txt"), "1");
  main()->settings.on_zoom_changed(0.67);

  // The next start.
  app.windows.clear();
  create_main_window(app, false);
  EXPECT_EQ(main()->settings.zoom, 0.67);
}

TEST_F(PageZoom, AnUnusableStoredZoomStartsThePageAtItsOwnSize) {
  // Just outside the range lie 0.2 and 5.01; the rest fail on form, such as a comma, a sign, an
  // exponent or a missing digit beside the point.
  for (const std::string text : {"", "abc", "1,25", "-1.1", "+1.1", "1.", ".5", "1e0", "0x1p0", "inf", "nan", "0",
                                 "0.2", "5.01", "100", "1.1.1", "1 1"}) {
    SCOPED_TRACE(text);
    store("zoom.txt", text);
    EXPECT_EQ(remembered_page_zoom(app), 1.0);
  }
  // Blanks around the number are dropped, a leading zero is accepted, and both ends of the range,
  // 0.25 and 5, are themselves valid.
  for (const auto& [text, zoom] : {std::pair{"1.5", 1.5}, std::pair{" 1.1\n", 1.1}, std::pair{"0.25", 0.25},
                                   std::pair{"5", 5.0}, std::pair{"03.0", 3.0}}) {
    SCOPED_TRACE(text);
    store("zoom.txt", text);
    EXPECT_EQ(remembered_page_zoom(app), zoom);
  }
}

TEST_F(PageZoom, WrittenAsTheShortestTextThatReadsBack) {
  // The last value is 1.1 held as a float and widened to double; it needs many digits, so a fixed
  // short precision would not read back equal.
  for (const double zoom : {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 1.100000023841858}) {
    SCOPED_TRACE(zoom);
    const std::string text = format_page_zoom(zoom);
    EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
    EXPECT_EQ(parse_page_zoom(text), std::optional<double>(zoom));
  }
  EXPECT_EQ(format_page_zoom(1.1), "1.1");
  EXPECT_EQ(format_page_zoom(2.0), "2");
}

TEST_F(PageZoom, AZoomBeyondTheRangeIsStoredAsItsNearestEndAndANonNumberNotAtAll) {
  remember_page_zoom(app, 9.0);
  EXPECT_EQ(stored("zoom.txt"), "5");
  remember_page_zoom(app, 0.1);
  EXPECT_EQ(stored("zoom.txt"), "0.25");
  // NaN compares false with both limits, so clamping alone would let it through; the 0.25 stored
  // just before must stay.
  remember_page_zoom(app, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(stored("zoom.txt"), "0.25");
}

}  // namespace
}  // namespace tavoru::main_window
