#include "widgets/widget_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/service_config.h"
#include "tests/fake/stored_state.h"

namespace tavoru::widgets {
namespace {

namespace fs = std::filesystem;
using platform::LogicalPosition;
using platform::Monitor;

const std::string kOtherCode = "outro99.ZYXWVUTSRQPONMLKJIHGFEDCBA987654";

std::string page_for(const std::string& code) { return std::string(base::kServiceOrigin) + "/mesa/?t=" + code; }

class WidgetWindow : public fake::StoredStateTest {
 protected:
  void SetUp() override { fs::create_directories(dir); }

  fake::FakeWindow* widget() { return app.fake_window("widgets"); }
  // The position the window was created at.
  LogicalPosition created_at() {
    EXPECT_NE(widget(), nullptr);
    EXPECT_TRUE(widget() && widget()->settings.position);
    return widget() && widget()->settings.position ? *widget()->settings.position : LogicalPosition{-1, -1};
  }
};

TEST(DefaultWidgetPosition, TwentyFourPixelsFromTheTopRightOfThePrimaryMonitor) {
  struct Case {
    std::uint32_t width;
    double scale;
    double x;
  } cases[] = {
      {1920, 1.0, 1236}, {1920, 1.5, 596}, {2560, 1.25, 1364}, {3840, 2.0, 1236},
      {685, 1.0, 1},     {684, 1.0, 0},    {683, 1.0, 0},      {600, 1.0, 0},    {1024, 2.0, 0},
  };
  for (const auto& c : cases) {
    const auto p = default_widget_position(Monitor{{0, 0}, {c.width, 1080}, c.scale});
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.width << "@" << c.scale;
    EXPECT_DOUBLE_EQ(p.y, 24) << c.width << "@" << c.scale;
  }
  // A primary monitor away from the desktop's origin keeps the widgets: its
  // corner counts, in logical pixels of that monitor.
  struct Shifted {
    Monitor primary;
    double x, y;
  } shifted[] = {
      {{{500, 300}, {1920, 1080}, 1.0}, 1736, 324},
      {{{1920, 0}, {1920, 1080}, 1.0}, 3156, 24},
      {{{-1280, -200}, {1280, 1024}, 1.0}, -684, -176},
      {{{2880, 0}, {3840, 2160}, 2.0}, 1440 + 1236, 24},
      {{{1000, 0}, {600, 800}, 1.0}, 1000, 24},
  };
  for (const auto& c : shifted) {
    const auto p = default_widget_position(c.primary);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.primary.position.x << "," << c.primary.position.y;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.primary.position.x << "," << c.primary.position.y;
  }

  const auto none = default_widget_position(std::nullopt);
  EXPECT_DOUBLE_EQ(none.x, 40);
  EXPECT_DOUBLE_EQ(none.y, 40);
}

TEST(IsOnSomeMonitor, TheWindowRectangleMustMeetAMonitor) {
  const std::vector<Monitor> primary_only = {{{0, 0}, {1920, 1080}, 1.0}};
  const std::vector<Monitor> with_left = {{{0, 0}, {1920, 1080}, 1.0}, {{-1920, 0}, {1920, 1080}, 1.0}};
  // A second monitor at 150 %: physical x 1920 to 4800 is logical 1280 to 3200.
  const std::vector<Monitor> with_scaled_right = {{{0, 0}, {1920, 1080}, 1.0}, {{1920, 0}, {2880, 1620}, 1.5}};
  struct Case {
    LogicalPosition at;
    const std::vector<Monitor>* monitors;
    bool shows;
  } cases[] = {
      {{1236, 24}, &primary_only, true},
      {{-1500, 200}, &primary_only, false},
      {{-1500, 200}, &with_left, true},
      {{-659, 0}, &primary_only, true},   // one pixel column shows
      {{-660, 0}, &primary_only, false},  // right edge touches the monitor's left edge
      {{1919, 1079}, &primary_only, true},
      {{1920, 0}, &primary_only, false},
      {{0, 1080}, &primary_only, false},
      {{0, -469}, &primary_only, true},
      {{0, -470}, &primary_only, false},
      {{3000, 500}, &with_scaled_right, true},
      {{3200, 500}, &with_scaled_right, false},
      {{3000, 1080}, &with_scaled_right, false},
      {{100, 100}, nullptr, false},
  };
  const std::vector<Monitor> no_monitors;
  for (const auto& c : cases) {
    EXPECT_EQ(is_on_some_monitor(c.at, c.monitors ? *c.monitors : no_monitors), c.shows) << c.at.x << "," << c.at.y;
  }
}

TEST_F(WidgetWindow, CreatesTheWindowWithItsSettings) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);

  ASSERT_NE(widget(), nullptr);
  const auto& s = widget()->settings;
  EXPECT_EQ(s.label, "widgets");
  EXPECT_EQ(s.url, page_for(fake::kWidgetCode));
  EXPECT_EQ(s.title, "Tavoru \xC2\xB7 Widgets");
  EXPECT_EQ(s.inner_size.width, 660);
  EXPECT_EQ(s.inner_size.height, 470);
  EXPECT_FALSE(s.min_inner_size);
  ASSERT_TRUE(s.position);
  EXPECT_EQ(s.position->x, 1236);
  EXPECT_EQ(s.position->y, 24);
  EXPECT_FALSE(s.centered);
  EXPECT_TRUE(s.visible);
  EXPECT_FALSE(s.decorations);
  EXPECT_FALSE(s.resizable);
  EXPECT_TRUE(s.transparent);
  EXPECT_TRUE(s.always_on_bottom);
  EXPECT_TRUE(s.skip_taskbar);
  EXPECT_FALSE(s.focused);
  EXPECT_FALSE(s.browser_keys);
  EXPECT_FALSE(s.context_menu);
  EXPECT_TRUE(s.page_waits_for_earlier);
  EXPECT_TRUE(s.own_page_process);
  EXPECT_TRUE(s.on_new_window);
  EXPECT_TRUE(s.page.on_page_unresponsive);

  EXPECT_EQ(app.calls, (std::vector<std::string>{"primary_monitor", "build_window widgets", "window widgets attach",
                                                 "window widgets listen"}));
  EXPECT_EQ(widget()->attach_count, 1);
  EXPECT_TRUE(widget()->visible);
  EXPECT_FALSE(widget()->focused);
}

TEST_F(WidgetWindow, NothingHappensWithoutAValidStoredCode) {
  for (const std::string& content : {std::string(), std::string("   \n"), "\xEF\xBB\xBF" + fake::kWidgetCode, fake::kWidgetCode.substr(3),
                                    fake::kWidgetCode + "x", "abcde." + fake::kWidgetCode.substr(9), "\xFF" + fake::kWidgetCode}) {
    store("widget.txt", content);
    open_widget_window(app);
    EXPECT_TRUE(app.calls.empty()) << content;
  }
  fs::remove(dir / "widget.txt");
  open_widget_window(app);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(app.windows.empty());
}

TEST_F(WidgetWindow, AStoredCodeWithSurroundingBlanksIsTheCodeAlone) {
  store("widget.txt", "  " + fake::kWidgetCode + "\r\n");
  open_widget_window(app);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->settings.url, page_for(fake::kWidgetCode));
}

TEST_F(WidgetWindow, AnInvalidCodeLeavesAnExistingWindowAlone) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  widget()->hide().drop();
  app.calls.clear();

  store("widget.txt", "abcde." + fake::kWidgetCode.substr(9));  // 5-character identifier
  open_widget_window(app);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_FALSE(widget()->visible);
  EXPECT_TRUE(widget()->navigations.empty());
}

TEST_F(WidgetWindow, AnExistingWindowIsReloadedAndShownInPlace) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  widget()->fire_moved({100, 100});
  widget()->hide().drop();
  app.calls.clear();

  open_widget_window(app);  // same code: loaded again all the same
  store("widget.txt", kOtherCode);
  open_widget_window(app);

  EXPECT_EQ(app.windows.size(), 1u);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window widgets navigate " + page_for(fake::kWidgetCode), "window widgets show",
                                                 "window widgets navigate " + page_for(kOtherCode),
                                                 "window widgets show"}));
  EXPECT_TRUE(widget()->visible);
  EXPECT_FALSE(widget()->focused);
  EXPECT_EQ(widget()->attach_count, 1);
  EXPECT_EQ(widget()->listeners.size(), 1u);
  EXPECT_EQ(widget()->position.x, 100);
}

TEST_F(WidgetWindow, AFailedNavigationStillShowsTheWindow) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  widget()->hide().drop();
  widget()->fail_navigate = true;
  open_widget_window(app);
  EXPECT_TRUE(widget()->visible);
}

TEST_F(WidgetWindow, StoredPositionIsUsedWhenItShowsOnAMonitor) {
  struct Case {
    std::string stored;
    LogicalPosition at;
  } cases[] = {
      {"100,200", {100, 200}},
      {"  100,200 ", {100, 200}},
      {"100.5,2e2", {100.5, 200}},
      {"1236,24", {1236, 24}},
      {"-600,-400", {-600, -400}},     // partly off screen, still on the monitor
      {"100, 200", {1236, 24}},        // unusable: the default instead
      {"1,2,3", {1236, 24}},
      {"inf,5", {1236, 24}},
      {"5,nan", {1236, 24}},
      {"-1500,200", {1236, 24}},       // on no monitor
      {"1920,0", {1236, 24}},
      {"\xEF\xBB\xBF" "100,200", {1236, 24}},
  };
  for (const auto& c : cases) {
    app.windows.clear();
    store("widget.txt", fake::kWidgetCode);
    store("posicao.txt", c.stored);
    open_widget_window(app);
    const auto at = created_at();
    EXPECT_EQ(at.x, c.at.x) << c.stored;
    EXPECT_EQ(at.y, c.at.y) << c.stored;
    EXPECT_EQ(stored("posicao.txt"), c.stored);  // never rewritten on the way in
  }
}

TEST_F(WidgetWindow, APositionOnAMonitorBesideThePrimaryIsKept) {
  app.monitor_list = {{{0, 0}, {1920, 1080}, 1.0}, {{-1920, 0}, {1920, 1080}, 1.0}};
  store("widget.txt", fake::kWidgetCode);
  store("posicao.txt", "-1500,200");
  open_widget_window(app);
  EXPECT_EQ(created_at().x, -1500);
  EXPECT_EQ(created_at().y, 200);
}

TEST_F(WidgetWindow, NoMonitorAtAllGivesTheFallbackPosition) {
  app.monitor_list.clear();
  store("widget.txt", fake::kWidgetCode);
  store("posicao.txt", "100,200");
  open_widget_window(app);
  EXPECT_EQ(created_at().x, 40);
  EXPECT_EQ(created_at().y, 40);
}

TEST_F(WidgetWindow, AFailedBuildIsTriedAgainNextTime) {
  store("widget.txt", fake::kWidgetCode);
  app.fail_build_window = true;
  open_widget_window(app);
  EXPECT_EQ(widget(), nullptr);
  app.fail_build_window = false;
  open_widget_window(app);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->attach_count, 1);
}

TEST_F(WidgetWindow, AnUnattachableWindowStillRemembersItsMoves) {
  store("widget.txt", fake::kWidgetCode);
  app.new_windows_fail_attach = true;
  open_widget_window(app);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->attach_count, 0);
  EXPECT_EQ(app.calls.back(), "window widgets listen");
  widget()->fire_moved({10, 20});
  EXPECT_EQ(stored("posicao.txt"), "10,20");
}

TEST_F(WidgetWindow, MovesAreStoredInLogicalPixels) {
  struct Case {
    platform::PhysicalPosition to;
    double scale;
    const char* text;
  } cases[] = {
      {{1854, 36}, 1.5, "1236,24"}, {{3, 5}, 2.0, "2,2"},       {{-1500, 200}, 1.0, "-1500,200"},
      {{-1, 0}, 4.0, "-0,0"},       {{1235, 23}, 1.0, "1235,23"}, {{2471, 47}, 2.0, "1236,24"},
  };
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  for (const auto& c : cases) {
    widget()->scale = c.scale;
    widget()->fire_moved(c.to);
    EXPECT_EQ(stored("posicao.txt"), c.text);
  }
}

TEST_F(WidgetWindow, AMoveReadsTheWindowNotTheEvent) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  widget()->position = {300, 400};
  platform::WindowEvent moved(platform::WindowEventKind::Moved);
  handle_widget_window_event(app, *widget(), moved);
  EXPECT_EQ(stored("posicao.txt"), "300,400");
}

TEST_F(WidgetWindow, NothingIsStoredWhenTheWindowCannotTellWhereItIs) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  store("posicao.txt", "1,1");
  widget()->fail_position = true;
  widget()->fire_moved({50, 50});
  EXPECT_EQ(stored("posicao.txt"), "1,1");
  widget()->fail_position = false;
  widget()->fail_scale = true;
  widget()->fire_moved({50, 50});
  EXPECT_EQ(stored("posicao.txt"), "1,1");
  widget()->fail_scale = false;
  widget()->fire_other();
  EXPECT_EQ(stored("posicao.txt"), "1,1");

  fs::remove(dir / "posicao.txt");  // deleted while running: the next move writes it again
  widget()->fire_moved({60, 70});
  EXPECT_EQ(stored("posicao.txt"), "60,70");
}

TEST_F(WidgetWindow, CloseRequestsHideTheWindowInsteadOfClosingIt) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  widget()->fire_moved({500, 60});
  EXPECT_TRUE(widget()->request_close());
  ASSERT_NE(widget(), nullptr);
  EXPECT_FALSE(widget()->visible);

  widget()->fail_hide = true;
  widget()->show().drop();
  EXPECT_TRUE(widget()->request_close());  // still cancelled
  widget()->fail_hide = false;

  app.calls.clear();
  open_widget_window(app);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window widgets navigate " + page_for(fake::kWidgetCode), "window widgets show"}));
  EXPECT_EQ(widget()->position.x, 500);
  EXPECT_EQ(widget()->position.y, 60);
}

TEST_F(WidgetWindow, NewWindowRequestsFollowTheMainWindowsRules) {
  store("widget.txt", fake::kWidgetCode);
  open_widget_window(app);
  EXPECT_EQ(widget()->request_new_window("https://accounts.google.com/o/oauth2"), platform::NewWindowDecision::Allow);
  EXPECT_EQ(widget()->request_new_window("https://example.com/x"), platform::NewWindowDecision::Deny);
  EXPECT_EQ(widget()->request_new_window("file:///etc/passwd"), platform::NewWindowDecision::Deny);
  EXPECT_EQ(app.opened_urls, std::vector<std::string>{"https://example.com/x"});
}

}  // namespace
}  // namespace tavoru::widgets
