#include "platform/win32/desktop/tray_icon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_support.h"

namespace tavoru::win32 {
namespace {

struct Recorded {
  std::vector<platform::TrayIconEvent> events;
  std::vector<std::string> choices;
};

platform::TraySettings settings_recording_into(Recorded& recorded) {
  platform::TraySettings settings;
  settings.id = "tavoru";
  settings.tooltip = "Tavoru";
  settings.menu = {{"abrir", "Abrir o Tavoru"}, {"widgets", "Mostrar/ocultar widgets"}, {"sair", "Sair"}};
  settings.menu_on_left_click = false;
  settings.on_menu = [&recorded](const std::string& id) { recorded.choices.push_back(id); };
  settings.on_icon_event = [&recorded](const platform::TrayIconEvent& event) { recorded.events.push_back(event); };
  return settings;
}

TEST(TrayIcon, IsAddedAndShowsBalloonsOfAnyLength) {
  Recorded recorded;
  auto tray = TrayIcon::create(settings_recording_into(recorded));
  ASSERT_TRUE(tray.ok()) << tray.error();

  std::string long_title;
  for (int i = 0; i < 120; ++i) long_title += "\xF0\x9F\x98\x80";  // beyond the title field, in surrogate pairs
  const std::pair<std::string, std::string> balloons[] = {
      {"T\xC3\xADtulo", "Corpo da mensagem\ncom duas linhas"},
      {"", ""},
      {long_title, std::string(300, 'x')},
  };
  for (const auto& [title, body] : balloons) {
    const base::Status shown = tray.value()->show_balloon(title, body);
    EXPECT_TRUE(shown.ok()) << title.size() << " bytes of title: " << (shown.ok() ? "" : shown.error());
  }
}

TEST(TrayIcon, PointerEventsReachTheHandlerAndALeftClickOpensNoMenu) {
  Recorded recorded;
  auto tray = TrayIcon::create(settings_recording_into(recorded));
  ASSERT_TRUE(tray.ok()) << tray.error();
  HWND window = tray.value()->message_window();
  using Kind = platform::TrayIconEvent::Kind;
  using platform::ButtonState;
  using platform::MouseButton;
  const std::pair<UINT, platform::TrayIconEvent> cases[] = {
      {WM_LBUTTONDOWN, {Kind::Click, MouseButton::Left, ButtonState::Down}},
      {WM_LBUTTONUP, {Kind::Click, MouseButton::Left, ButtonState::Up}},
      {WM_MBUTTONUP, {Kind::Click, MouseButton::Middle, ButtonState::Up}},
      {WM_LBUTTONDBLCLK, {Kind::DoubleClick, MouseButton::Left, ButtonState::Up}},
  };
  for (const auto& [mouse_message, expected] : cases) {
    recorded.events.clear();
    SendMessageW(window, kTrayCallbackMessage, 1, mouse_message);
    ASSERT_EQ(recorded.events.size(), 1u) << mouse_message;
    EXPECT_EQ(recorded.events[0].kind, expected.kind) << mouse_message;
    EXPECT_EQ(recorded.events[0].button, expected.button) << mouse_message;
    EXPECT_EQ(recorded.events[0].state, expected.state) << mouse_message;
  }
  EXPECT_TRUE(recorded.choices.empty());
}

// Waits for the menu to open and picks its second entry with the keyboard; if
// no menu comes, nothing is picked and the test's own checks fail.
void pick_second_entry_when_the_menu_opens(HWND owner) {
  for (int i = 0; i < 250; ++i) {
    if (HWND menu = FindWindowW(L"#32768", nullptr); menu != nullptr && IsWindowVisible(menu)) {
      for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        PostMessageW(menu, WM_KEYDOWN, key, 0);
        PostMessageW(menu, WM_KEYUP, key, 0);
      }
      return;
    }
    Sleep(20);
  }
  PostMessageW(owner, WM_CANCELMODE, 0, 0);
}

TEST(TrayIcon, RightClickOpensTheMenuAndTheChosenEntryReachesTheHandler) {
  Recorded recorded;
  auto tray = TrayIcon::create(settings_recording_into(recorded));
  ASSERT_TRUE(tray.ok()) << tray.error();
  HWND window = tray.value()->message_window();

  std::thread picker(pick_second_entry_when_the_menu_opens, window);
  SendMessageW(window, kTrayCallbackMessage, 1, WM_RBUTTONUP);
  picker.join();

  ASSERT_EQ(recorded.events.size(), 1u);
  EXPECT_EQ(recorded.events[0].button, platform::MouseButton::Right);
  EXPECT_EQ(recorded.choices, std::vector<std::string>{"widgets"});
}

}  // namespace
}  // namespace tavoru::win32
