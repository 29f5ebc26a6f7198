#include "platform/win32/desktop/tray_icon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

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

  // A click on a balloon ("NOTIFYICONDATAW": NIN_BALLOONUSERCLICK in the
  // callback message's lParam) is no pointer event of the icon's.
  int balloon_clicks = 0;
  tray.value()->on_balloon_click([&] { ++balloon_clicks; });
  recorded.events.clear();
  SendMessageW(window, kTrayCallbackMessage, 1, NIN_BALLOONUSERCLICK);
  EXPECT_EQ(balloon_clicks, 1);
  EXPECT_TRUE(recorded.events.empty());
}

// Shell_NotifyIconW returns FALSE when the taskbar is not there yet (an early
// start at logon, a restarting shell) or does not answer in time; the shell
// announces its taskbar with the registered "TaskbarCreated" message, and an
// icon it had taken before is to be added again then. References:
// https://learn.microsoft.com/en-us/windows/win32/api/shellapi/nf-shellapi-shell_notifyiconw
// https://learn.microsoft.com/en-us/windows/win32/shell/taskbar#taskbar-creation-notification
struct RefusingArea {
  bool refusing = true;
  bool adds_refused_but_taken = false;  // the add timed out, yet the icon is there
  std::vector<DWORD> calls;
};

NotificationArea area_of(const std::shared_ptr<RefusingArea>& state) {
  NotificationArea area;
  area.notify = [state](DWORD message, NOTIFYICONDATAW*) -> BOOL {
    state->calls.push_back(message);
    if (message == NIM_ADD && state->adds_refused_but_taken) return FALSE;
    return state->refusing ? FALSE : TRUE;
  };
  area.retry_every = std::chrono::milliseconds(30);
  return area;
}

TEST(TrayIcon, AnIconTheAreaRefusedKeepsItsWindowAndIsAddedWhenTheTaskbarComesOrOnTheTimer) {
  enum class Comeback { TaskbarAnnounced, Timer, AddTimedOutButTaken };
  for (const Comeback comeback : {Comeback::TaskbarAnnounced, Comeback::Timer, Comeback::AddTimedOutButTaken}) {
    SCOPED_TRACE(static_cast<int>(comeback));
    Recorded recorded;
    auto state = std::make_shared<RefusingArea>();
    NotificationArea area = area_of(state);
    if (comeback == Comeback::TaskbarAnnounced) area.retry_every = std::chrono::hours(1);
    auto tray = TrayIcon::create(settings_recording_into(recorded), std::move(area));
    ASSERT_TRUE(tray.ok()) << tray.error();
    EXPECT_FALSE(tray.value()->shown());
    EXPECT_FALSE(tray.value()->show_balloon("Aviso", "corpo").ok());
    // The menu works from the kept window all along.
    SendMessageW(tray.value()->message_window(), kTrayCallbackMessage, 1, WM_LBUTTONUP);
    EXPECT_EQ(recorded.events.size(), 1u);

    state->refusing = false;
    state->adds_refused_but_taken = comeback == Comeback::AddTimedOutButTaken;
    if (comeback == Comeback::TaskbarAnnounced) {
      SendMessageW(tray.value()->message_window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    } else {
      testing::pump_messages_until([&] { return tray.value()->shown(); }, std::chrono::seconds(2));
    }
    EXPECT_TRUE(tray.value()->shown());
    EXPECT_TRUE(tray.value()->show_balloon("Aviso", "corpo").ok());

    // Taken once, the timer stops offering it.
    const std::size_t calls = state->calls.size();
    testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(state->calls.size(), calls);
  }
}

// What the icon gives the notification area ("NOTIFYICONDATAW structure",
// learn.microsoft.com/windows/win32/api/shellapi/ns-shellapi-notifyicondataw):
// the tooltip "Tavoru" and the executable's own icon at the small-icon size,
// and its removal when the icon ends.
TEST(TrayIcon, CarriesTheTooltipAndTheProgramsIconAndIsRemovedAtTheEnd) {
  struct Call {
    DWORD message;
    UINT flags;
    std::wstring tip;
    int icon_width;
  };
  std::vector<Call> calls;
  NotificationArea area;
  area.notify = [&calls](DWORD message, NOTIFYICONDATAW* data) -> BOOL {
    int width = 0;
    ICONINFO info{};
    if ((data->uFlags & NIF_ICON) && data->hIcon && GetIconInfo(data->hIcon, &info)) {
      BITMAP bitmap{};
      GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
      width = bitmap.bmWidth;
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    calls.push_back({message, data->uFlags, data->szTip, width});
    return TRUE;
  };
  Recorded recorded;
  {
    auto tray = TrayIcon::create(settings_recording_into(recorded), area);
    ASSERT_TRUE(tray.ok()) << tray.error();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[0].flags & (NIF_TIP | NIF_ICON | NIF_MESSAGE), static_cast<UINT>(NIF_TIP | NIF_ICON | NIF_MESSAGE));
    EXPECT_EQ(calls[0].tip, L"Tavoru");
    EXPECT_EQ(calls[0].icon_width, GetSystemMetrics(SM_CXSMICON));
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_DELETE));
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
