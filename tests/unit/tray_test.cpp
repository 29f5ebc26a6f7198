#include "tray/tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_window/main_window.h"
#include "tests/fake/stored_state.h"

namespace tavoru::tray {
namespace {

using platform::ButtonState;
using platform::MouseButton;
using platform::TrayIconEvent;

class Tray : public fake::StoredStateTest {
 protected:
  void store_code() { store("widget.txt", fake::kWidgetCode); }
  fake::FakeWindow* widget() { return app.fake_window("widgets"); }
  fake::FakeWindow* main() { return app.fake_window("main"); }
  const platform::TraySettings& built() {
    EXPECT_TRUE(build_tray(app).ok());
    return *app.tray;
  }
};

TEST_F(Tray, TooltipAndMenuAsBuilt) {
  const auto& tray = built();
  EXPECT_EQ(tray.id, "tavoru");
  EXPECT_EQ(tray.tooltip, "Tavoru");
  EXPECT_FALSE(tray.menu_on_left_click);
  EXPECT_TRUE(tray.on_menu);
  EXPECT_TRUE(tray.on_icon_event);

  ASSERT_EQ(tray.menu.size(), 3u);
  const std::pair<const char*, const char*> entries[] = {
      {"abrir", "Abrir o Tavoru"}, {"widgets", "Mostrar/ocultar widgets"}, {"sair", "Sair"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tray.menu[i].id, entries[i].first);
    EXPECT_EQ(tray.menu[i].text, entries[i].second);
  }
  EXPECT_TRUE(app.windows.empty());  // building opens nothing
}

TEST_F(Tray, ABuildFailureIsReturned) {
  app.fail_tray = true;
  const base::Status status = build_tray(app);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "tray failed");
}

TEST_F(Tray, MenuEntries) {
  const auto& tray = built();
  tray.on_menu("abrir");
  ASSERT_NE(main(), nullptr);
  EXPECT_TRUE(main()->visible);

  main()->hide().drop();
  app.calls.clear();
  tray.on_menu("abrir");
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window main unminimize", "window main show", "window main focus"}));

  store_code();
  tray.on_menu("widgets");
  ASSERT_NE(widget(), nullptr);

  EXPECT_FALSE(app.exit_code);
  tray.on_menu("sair");
  EXPECT_EQ(app.exit_code, 0);
}

TEST_F(Tray, OtherEntryIdsDoNothing) {
  store_code();
  const auto& tray = built();
  app.calls.clear();
  for (const char* id : {"", "Abrir", "abrir ", "SAIR", "sair\n", "widget", "tavoru", "main"}) tray.on_menu(id);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_FALSE(app.exit_code);
}

TEST_F(Tray, OnlyALeftButtonReleaseShowsTheMainWindow) {
  const auto& tray = built();
  const TrayIconEvent ignored[] = {
      {TrayIconEvent::Kind::Click, MouseButton::Left, ButtonState::Down},
      {TrayIconEvent::Kind::Click, MouseButton::Right, ButtonState::Up},
      {TrayIconEvent::Kind::Click, MouseButton::Right, ButtonState::Down},
      {TrayIconEvent::Kind::Click, MouseButton::Middle, ButtonState::Up},
      {TrayIconEvent::Kind::DoubleClick, MouseButton::Left, ButtonState::Up},
  };
  app.calls.clear();
  for (const auto& event : ignored) tray.on_icon_event(event);
  EXPECT_TRUE(app.calls.empty());

  tray.on_icon_event({TrayIconEvent::Kind::Click, MouseButton::Left, ButtonState::Up});
  ASSERT_NE(main(), nullptr);
  EXPECT_TRUE(main()->visible);
}

TEST_F(Tray, ToggleHidesAVisibleWidgetWindowAndShowsAHiddenOne) {
  store_code();
  toggle_widget_window(app);  // none yet: opened from the stored code
  ASSERT_NE(widget(), nullptr);
  EXPECT_TRUE(widget()->visible);
  app.calls.clear();

  toggle_widget_window(app);
  EXPECT_FALSE(widget()->visible);
  toggle_widget_window(app);
  EXPECT_TRUE(widget()->visible);
  widget()->fail_is_visible = true;  // cannot tell: show
  toggle_widget_window(app);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window widgets hide", "window widgets show", "window widgets show"}));
  EXPECT_TRUE(widget()->navigations.empty());
  EXPECT_FALSE(widget()->focused);
}

TEST_F(Tray, ToggleWithoutWindowOrCodeDoesNothing) {
  toggle_widget_window(app);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(app.windows.empty());
}

}  // namespace
}  // namespace tavoru::tray
