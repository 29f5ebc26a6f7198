// What the engine's own menu, browser keys and permission prompts may do in
// a window, on test doubles of the SDK's COM interfaces, and how an older
// runtime without the switches the rules need is kept closed.

#include "platform/win32/webview2/engine_ui.h"

#include <gtest/gtest.h>

#include "platform/win32/webview2/web_view_host.h"
#include "webview2/fake_engine.h"
#include "webview2/host_fixture.h"

namespace tavoru::win32::webview2 {
namespace {

using testing::FakeController;

class EngineUiTest : public testing::HostFixture {};

// Holds Ctrl (and Shift) in the thread's keyboard state, which GetKeyState
// reads, for as long as it lives.
class HeldModifiers {
 public:
  HeldModifiers(bool control, bool shift) {
    GetKeyboardState(saved_);
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = control ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
  }
  ~HeldModifiers() { SetKeyboardState(saved_); }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

 private:
  BYTE saved_[256]{};
};

// Microsoft's reference: the default context menu and the browser
// accelerator keys are on unless turned off (ICoreWebView2Settings::
// put_AreDefaultContextMenusEnabled, ICoreWebView2Settings3::
// put_AreBrowserAcceleratorKeysEnabled, default TRUE); a permission request
// left at COREWEBVIEW2_PERMISSION_STATE_DEFAULT gets the engine's own prompt
// (ICoreWebView2PermissionRequestedEventArgs::put_State).
TEST_F(EngineUiTest, EachWindowGetsOnlyTheMenuAndKeysItAllowsAndNoPermissionPrompt) {
  struct Case {
    const char* what;
    bool browser_keys;
    bool context_menu;
  };
  for (const Case& c : {Case{"the main window", true, true}, Case{"a pop-up", false, true},
                        Case{"the widget window", false, false}}) {
    SCOPED_TRACE(c.what);
    ViewSettings settings;
    settings.browser_keys = c.browser_keys;
    settings.context_menu = c.context_menu;
    auto& view = *start_host(std::move(settings)).view.get();
    EXPECT_EQ(view.settings->context_menus, c.context_menu ? TRUE : FALSE);
    EXPECT_EQ(view.settings->browser_accelerator_keys, c.browser_keys ? TRUE : FALSE);
    for (const auto kind : {COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_KIND_MICROPHONE,
                            COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ,
                            COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION}) {
      EXPECT_EQ(view.ask_permission(kind)->state, COREWEBVIEW2_PERMISSION_STATE_DENY) << kind;
    }
    host_.reset();
  }
}

// A runtime older than ICoreWebView2Settings3 (Microsoft's reference: added
// in 1.0.864.35) has no switch for its browser keys; every key still comes
// through the controller's AcceleratorKeyPressed first, where a handled key
// goes no further (ICoreWebView2AcceleratorKeyPressedEventArgs::put_Handled).
TEST_F(EngineUiTest, AnOlderRuntimeWithoutTheKeysSwitchHasItsBrowserKeysSwallowed) {
  environment_->runtime_lacks = {IID_ICoreWebView2Settings3};
  auto& controller = start_host({});
  ASSERT_TRUE(controller.on_key);
  EXPECT_TRUE(controller.press(VK_F5));
  EXPECT_FALSE(controller.press('A'));
  EXPECT_FALSE(controller.press(VK_HOME));
  {
    const HeldModifiers control(true, false);
    EXPECT_TRUE(controller.press('P'));
    EXPECT_TRUE(controller.press('F'));
    EXPECT_FALSE(controller.press('C')) << "copy stays";
  }
  {
    const HeldModifiers control_shift(true, true);
    EXPECT_TRUE(controller.press('I'));
  }
}

TEST_F(EngineUiTest, BrowserKeysAreThoseTheEngineTakesForItsOwnFeatures) {
  struct Case {
    KeyChord chord;
    bool browser;
  };
  const Case cases[] = {
      {{VK_F5}, true},          {{'R', true}, true},      {{'P', true}, true},         {{'F', true}, true},
      {{VK_F3}, true},          {{VK_F12}, true},         {{'C', true, true}, true},   {{VK_OEM_PLUS, true}, true},
      {{VK_OEM_MINUS, true}, true}, {{'0', true}, true},  {{VK_BROWSER_BACK}, true},   {{VK_LEFT, false, false, true}, true},
      {{'C', true}, false},     {{'V', true}, false},     {{'X', true}, false},        {{'A', true}, false},
      {{'Z', true}, false},     {{'P'}, false},           {{VK_HOME}, false},          {{VK_NEXT}, false},
      {{VK_LEFT}, false},       {{VK_F4, false, false, true}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_browser_key(c.chord), c.browser)
        << "key " << c.chord.key << (c.chord.control ? " ctrl" : "") << (c.chord.shift ? " shift" : "")
        << (c.chord.alt ? " alt" : "");
  }
}

// Without ICoreWebView2_4 (Microsoft's reference: added in 1.0.902.49) the
// engine raises no DownloadStarting and shows its own download box: where
// the program has rules for downloads, such a view is not used at all.
TEST_F(EngineUiTest, AnOlderRuntimeThatCannotReportDownloadsShowsNoPageWhereDownloadsHaveRules) {
  environment_->runtime_lacks = {IID_ICoreWebView2_4};
  std::vector<HRESULT> failures;
  ViewSettings settings;
  settings.page.on_download = [](const platform::DownloadRequest&) { return std::optional<std::filesystem::path>(); };
  settings.on_failed = [&](HRESULT failure) { failures.push_back(failure); };
  host_ = WebViewHost::create(environment_.get(), parent_, std::move(settings));
  host_->navigate("https://tavoru.com.br/");
  const auto controllers = environment_->complete_controllers();
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(failures, std::vector<HRESULT>{E_NOINTERFACE});
  EXPECT_TRUE(controllers[0]->closed);
  EXPECT_TRUE(controllers[0]->view->log.empty()) << "nothing loaded";
  EXPECT_FALSE(host_->ready());

  // Without rules for downloads, the same runtime serves.
  auto& controller = start_host({});
  EXPECT_FALSE(controller.closed);
  EXPECT_TRUE(host_->ready());
}

}  // namespace
}  // namespace tavoru::win32::webview2
