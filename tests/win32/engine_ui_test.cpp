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

// What a right click in a page shows by default (the engine's items, by name).
const std::vector<std::wstring> kPageMenu = {L"back", L"reload", L"saveAs", L"print", L"copy",
                                             L"more{saveLinkAs,copyLinkLocation}"};

// Microsoft's reference: the default context menu and the browser
// accelerator keys are on unless turned off (ICoreWebView2Settings::
// put_AreDefaultContextMenusEnabled, ICoreWebView2Settings3::
// put_AreBrowserAcceleratorKeysEnabled, default TRUE); ContextMenuRequested
// (ICoreWebView2_11) hands over the items before the menu shows; a key's
// browser feature is turned off for that press with ICoreWebView2Accelerator
// KeyPressedEventArgs2::put_IsBrowserAcceleratorKeyEnabled; a permission
// request left at COREWEBVIEW2_PERMISSION_STATE_DEFAULT gets the engine's own
// prompt (ICoreWebView2PermissionRequestedEventArgs::put_State).
// Pages, under learn.microsoft.com/microsoft-edge/webview2/reference/win32/: icorewebview2settings, icorewebview2settings3,
// icorewebview2_11, icorewebview2acceleratorkeypressedeventargs2,
// icorewebview2permissionrequestedeventargs.
TEST_F(EngineUiTest, EachWindowGetsTheMenuAndKeysOfTheLinuxClientAndNoPermissionPrompt) {
  struct Case {
    const char* what;
    bool browser_keys;
    bool context_menu;
    std::vector<std::wstring> menu;
  };
  const std::vector<std::wstring> limited = {L"back", L"reload", L"copy", L"more{copyLinkLocation}"};
  for (const Case& c : {Case{"the main window", true, true, limited}, Case{"a pop-up", false, true, limited},
                        Case{"the widget window", false, false, {}}}) {
    SCOPED_TRACE(c.what);
    ViewSettings settings;
    settings.browser_keys = c.browser_keys;
    settings.context_menu = c.context_menu;
    auto& controller = start_host(std::move(settings));
    auto& view = *controller.view.get();
    EXPECT_EQ(view.right_click(kPageMenu), c.menu);
    EXPECT_EQ(controller.press(VK_F5)->reaches_engine(), c.browser_keys) << "reload";
    EXPECT_TRUE(controller.press(VK_F5)->reaches_page());
    {
      const HeldModifiers control(true, false);
      EXPECT_EQ(controller.press(VK_OEM_PLUS)->reaches_engine(), c.browser_keys) << "zoom";
      const auto print = controller.press('P');
      EXPECT_FALSE(print->reaches_engine());
      EXPECT_TRUE(print->reaches_page());
      EXPECT_TRUE(controller.press('C')->reaches_page()) << "copy is no browser key";
    }
    for (const auto kind : {COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_KIND_MICROPHONE,
                            COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ,
                            COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION}) {
      EXPECT_EQ(view.ask_permission(kind)->state, COREWEBVIEW2_PERMISSION_STATE_DENY) << kind;
    }
    host_.reset();
  }
}

// On a misspelt word in a text field the engine's menu starts with its
// corrections, items named "spellCheck" (CoreWebView2ContextMenuItem.Name,
// learn.microsoft.com/dotnet/api/microsoft.web.webview2.core.corewebview2contextmenuitem.name);
// the engine checks spelling by itself. The menu rules keep them, as the
// Linux client's menu has its dictionary's corrections. The handler only
// walks the items: one that takes more than a few milliseconds leaves the
// corrections at "Getting suggestions" (WebView2Feedback #3142).
TEST_F(EngineUiTest, AMisspeltWordKeepsItsCorrectionsInTheMenu) {
  ViewSettings main_window;
  main_window.browser_keys = true;
  auto& controller = start_host(std::move(main_window));
  EXPECT_EQ(controller.view->right_click({L"spellCheck", L"spellCheck", L"other", L"cut", L"copy", L"paste",
                                          L"print"}),
            (std::vector<std::wstring>{L"spellCheck", L"spellCheck", L"other", L"cut", L"copy", L"paste"}));
}

// A runtime older than ICoreWebView2Settings3 (1.0.864.35),
// ICoreWebView2_11 (1.0.1185.39) and the key event's EventArgs2 (1.0.2210.55)
// has no switch for its browser keys or its menu items; every key still
// comes through the controller's AcceleratorKeyPressed first, where a
// handled key goes no further (ICoreWebView2AcceleratorKeyPressedEventArgs::
// put_Handled). Pages, under learn.microsoft.com/microsoft-edge/webview2/reference/win32/: icorewebview2settings3,
// icorewebview2_11, icorewebview2acceleratorkeypressedeventargs.
TEST_F(EngineUiTest, AnOlderRuntimeShowsNoMenuAndHasTheBrowserKeysSwallowed) {
  environment_->runtime_lacks = {IID_ICoreWebView2Settings3, IID_ICoreWebView2_11,
                                 IID_ICoreWebView2AcceleratorKeyPressedEventArgs2};
  for (const bool browser_keys : {false, true}) {
    SCOPED_TRACE(browser_keys ? "with browser keys" : "without browser keys");
    ViewSettings settings;
    settings.browser_keys = browser_keys;
    auto& controller = start_host(std::move(settings));
    EXPECT_TRUE(controller.view->right_click(kPageMenu).empty());
    EXPECT_EQ(controller.press(VK_F5)->reaches_engine(), browser_keys);
    EXPECT_TRUE(controller.press('A')->reaches_page());
    EXPECT_TRUE(controller.press(VK_HOME)->reaches_page());
    {
      const HeldModifiers control(true, false);
      EXPECT_FALSE(controller.press('P')->reaches_engine());
      EXPECT_FALSE(controller.press('F')->reaches_engine());
      EXPECT_TRUE(controller.press('C')->reaches_page()) << "copy stays";
    }
    {
      const HeldModifiers control_shift(true, true);
      EXPECT_FALSE(controller.press('I')->reaches_engine());
    }
    host_.reset();
  }
}

TEST_F(EngineUiTest, EngineKeysAreThoseTheEngineTakesForItsOwnFeatures) {
  struct Case {
    KeyChord chord;
    EngineKey use;
  };
  using enum EngineKey;
  const Case cases[] = {
      {{VK_F5}, Reload},         {{'R', true}, Reload},         {{VK_OEM_PLUS, true}, Zoom},
      {{VK_OEM_MINUS, true}, Zoom}, {{VK_ADD, true}, Zoom},     {{'0', true}, Zoom},
      {{'P', true}, Other},      {{'F', true}, Other},          {{VK_F3}, Other},
      {{VK_F12}, Other},         {{'C', true, true}, Other},    {{VK_BROWSER_BACK}, Other},
      {{VK_LEFT, false, false, true}, Other},
      {{'C', true}, None},       {{'V', true}, None},           {{'X', true}, None},
      {{'A', true}, None},       {{'Z', true}, None},           {{'P'}, None},
      {{VK_HOME}, None},         {{VK_NEXT}, None},             {{VK_LEFT}, None},
      {{VK_F4, false, false, true}, None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_key(c.chord), c.use) << "key " << c.chord.key << (c.chord.control ? " ctrl" : "")
                                          << (c.chord.shift ? " shift" : "") << (c.chord.alt ? " alt" : "");
  }
}

// Without ICoreWebView2_4 (Microsoft's reference: added in 1.0.902.49) the
// engine raises no DownloadStarting and shows its own download box: where
// the program has rules for downloads, such a view is not used at all.
// Page: learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2_4.
TEST_F(EngineUiTest, AnOlderRuntimeThatCannotReportDownloadsShowsNoPageWhereDownloadsHaveRules) {
  environment_->runtime_lacks = {IID_ICoreWebView2_4};
  std::vector<HRESULT> failures;
  ViewSettings settings;
  settings.page.on_download = [](const platform::DownloadRequest&) { return std::optional<platform::DownloadPlan>(); };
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
