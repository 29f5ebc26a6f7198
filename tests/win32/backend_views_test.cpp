// The backend's windows and their views as the engine's reference says the
// engine treats them: views it cannot make, its browser process ending, page
// titles and close requests, moves and focus. The doubles are in
// webview2/fake_engine.h; each case names the reference page it follows.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "page_rules/navigation_rules.h"
#include "page_rules/page_recovery.h"
#include "platform/win32/backend_app.h"
#include "platform/win32/backend_window.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/system/window_text.h"
#include "test_support.h"
#include "webview2/fake_engine.h"

namespace tavoru::win32 {
namespace {

using webview2::testing::FakeController;
using webview2::testing::FakeEnvironment;
using webview2::testing::FakeNewWindowRequest;
using webview2::testing::FakeWebView;
using webview2::testing::NavigationStart;

constexpr auto kSettle = std::chrono::seconds(5);

class BackendViewsTest : public ::testing::Test {
 protected:
  BackendViewsTest() {
    program_.identity.product_name = "Tavoru";
    program_.identity.identifier = "app.tavoru.windows";
    program_.on_page_call = [this](platform::App&, platform::PageCall call) {
      calls_.push_back(call.window_label);
      call.reply(platform::PageReply{true, R"("feito")"});
    };
    EngineHooks engine;
    // As the run does: a new environment, on the same data folder, each time.
    engine.new_environment = [this](EngineHooks::Made made) {
      environments_.push_back(ComPtr<FakeEnvironment>::adopt(new FakeEnvironment));
      made(S_OK, ComPtr<ICoreWebView2Environment>(environments_.back().get()));
      return S_OK;
    };
    engine.start_failed = [this](HRESULT result) { start_failures_.push_back(result); };
    engine.first_retry = std::chrono::milliseconds(1);
    app_ = std::make_unique<BackendApp>(program_, std::vector<std::string>{"tavoru.exe"},
                                        ComPtr<ICoreWebView2Environment>(environments_.front().get()),
                                        std::move(engine));
  }
  ~BackendViewsTest() override { app_->tear_down(); }

  FakeEnvironment& environment() { return *environments_.back().get(); }

  static platform::WindowSettings settings(const std::string& label, const std::string& url) {
    platform::WindowSettings made;
    made.label = label;
    made.title = "Tavoru";
    made.url = url;
    made.visible = false;
    return made;
  }

  std::shared_ptr<platform::Window> build(platform::WindowSettings settings) {
    auto built = app_->build_window(std::move(settings));
    EXPECT_TRUE(built) << (built ? "" : built.error());
    return built ? built.value() : nullptr;
  }

  // Waits, dispatching messages, for views to be asked of the newest environment.
  bool creations_asked(std::size_t count) {
    return testing::pump_messages_until([&] { return environment().waiting.size() == count; }, kSettle);
  }

  static HWND handle_of(platform::Window& window) { return static_cast<BackendWindow&>(window).handle(); }

  platform::Program program_;
  std::vector<ComPtr<FakeEnvironment>> environments_{ComPtr<FakeEnvironment>::adopt(new FakeEnvironment)};
  std::unique_ptr<BackendApp> app_;
  std::vector<HRESULT> start_failures_;
  std::vector<std::string> calls_;  // the windows the page calls came from
};

// ICoreWebView2Environment::CreateCoreWebView2Controller
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2environment):
// the completed handler gets E_ABORT when the parent window is destroyed
// before the view is made, HRESULT_FROM_WIN32(ERROR_INVALID_STATE) when
// another instance uses the data folder with other options, and the
// browser process's start failures.
TEST_F(BackendViewsTest, AViewTheEngineCouldNotMakeIsAskedForAgainAndTheFirstWindowEndsTheStartAfterTheRetries) {
  const auto main = build(settings("main", "https://tavoru.com.br/"));
  const auto widgets = build(settings("widgets", "https://tavoru.app/mesa/"));
  const HRESULT in_use = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  const HRESULT failures[] = {in_use, E_ABORT, E_FAIL, in_use, in_use, in_use};
  for (const HRESULT failure : failures) {
    ASSERT_TRUE(creations_asked(2)) << "both windows ask again after " << std::hex << failure;
    EXPECT_TRUE(start_failures_.empty());
    environment().fail_controllers(failure);
  }
  // The widget window keeps trying; the main window was the start.
  ASSERT_TRUE(testing::pump_messages_until([&] { return !start_failures_.empty(); }, kSettle));
  EXPECT_EQ(start_failures_, std::vector<HRESULT>{in_use});
  ASSERT_TRUE(creations_asked(1));
  const auto controllers = environment().complete_controllers();
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0]->view->log.back(), L"navigate https://tavoru.app/mesa/") << "its page, late";

  // A window that closes while its view is being made lets the abort be.
  const auto later = build(settings("later", "https://tavoru.com.br/"));
  ASSERT_TRUE(creations_asked(1));
  DestroyWindow(handle_of(*later));
  environment().fail_controllers(E_ABORT);
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(environment().waiting.empty());
  EXPECT_EQ(start_failures_.size(), 1u);
}

// ICoreWebView2NewWindowRequestedEventArgs (GetDeferral, put_Handled): the
// engine holds the page's window.open() until the deferral completes, and a
// request completed as handled opens nothing.
TEST_F(BackendViewsTest, APopupWhoseViewCannotBeMadeIsAnsweredAsHandledAndItsWindowGoes) {
  auto main_settings = settings("main", "https://tavoru.com.br/");
  main_settings.on_new_window = [](const platform::NewWindowRequest&) { return platform::NewWindowDecision::Allow; };
  build(std::move(main_settings));
  auto& view = *environment().complete_controllers().front()->view.get();

  const auto request = ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://accounts.example/e"));
  view.on_new_window->Invoke(&view, request.get());
  ASSERT_TRUE(app_->window("popup-1"));
  environment().fail_controllers(E_FAIL);
  ASSERT_TRUE(testing::pump_messages_until([&] { return !app_->window("popup-1"); }, kSettle));
  EXPECT_EQ(request->handled, TRUE);
  EXPECT_EQ(request->deferral->completed, 1);
  EXPECT_FALSE(request->new_window);
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(environment().waiting.empty()) << "a pop-up is not asked for again";
}

// COREWEBVIEW2_PROCESS_FAILED_KIND (learn.microsoft.com/microsoft-edge/webview2/reference/win32/
// icorewebview2processfailedeventargs): BROWSER_PROCESS_EXITED moves every
// view to the closed state, and the app has to make new views.
TEST_F(BackendViewsTest, WhenTheBrowserProcessEndsEveryWindowGetsANewViewOnItsPageWithinTheProgramsLimit) {
  int gone = 0;
  auto decision = platform::PageGoneDecision::Reload;
  auto with_limit = [&](platform::WindowSettings made) {
    made.page.on_page_gone = [&] {
      ++gone;
      return decision;
    };
    return made;
  };
  const auto main = build(with_limit(settings("main", "https://tavoru.com.br/")));
  const auto widgets = build(with_limit(settings("widgets", "https://tavoru.app/mesa/")));
  auto first = environment().complete_controllers();
  ASSERT_EQ(first.size(), 2u);
  first[0]->view->change_source(L"https://tavoru.com.br/conta/faturas");

  environments_.front()->end_browser_process();
  ASSERT_TRUE(testing::pump_messages_until(
      [&] { return environments_.size() == 2 && environment().waiting.size() == 2; }, kSettle))
      << "one new environment for both";
  EXPECT_EQ(gone, 2);
  EXPECT_TRUE(first[0]->closed && first[1]->closed);
  const auto second = environment().complete_controllers();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0]->view->log.back(), L"navigate https://tavoru.com.br/conta/faturas");
  EXPECT_EQ(second[1]->view->log.back(), L"navigate https://tavoru.app/mesa/");
  EXPECT_EQ(second[0]->view->log.front(), L"script") << "the page script first, as in every view";
  // The new view has the bridge.
  second[0]->view->send(L"https://tavoru.com.br/conta/faturas",
                        LR"({"tavoruCall":1,"command":"versao_app","args":{}})");
  EXPECT_EQ(calls_, std::vector<std::string>{"main"});
  EXPECT_EQ(second[0]->view->posted.size(), 1u);

  // Past the program's limit the windows stay as they are.
  decision = platform::PageGoneDecision::GiveUp;
  environments_.back()->end_browser_process();
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(gone, 4);
  EXPECT_EQ(environments_.size(), 2u);
  EXPECT_TRUE(environment().waiting.empty());
}

// The main frame's renderer ending (COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
// learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2processfailedeventargs)
// leaves the page to the host; past the program's reloads the window shows
// the program's page from a string ("The origin of the new page is
// about:blank", ICoreWebView2::NavigateToString), whose button reloads it: a
// COREWEBVIEW2_NAVIGATION_KIND_RELOAD navigation by the page's script, not
// user initiated (ICoreWebView2NavigationStartingEventArgs::get_IsUserInitiated).
// A later start and the tray's "Abrir" ask bring_back_given_up_page (through
// show_main_window).
TEST_F(BackendViewsTest, APageGivenUpComesBackByItsButtonAndByALaterStartOrAbrirWithItsReloadsStartedOver) {
  page_rules::ServiceErrands errands;
  auto made = settings("main", "https://tavoru.com.br/");
  made.page.on_navigation = [&errands](const platform::NavigationRequest& request) {
    return page_rules::judge_navigation(request, errands) == page_rules::PageTarget::Inside
               ? platform::NavigationDecision::Allow
               : platform::NavigationDecision::Refuse;
  };
  page_rules::recover_pages(*app_, made);
  const auto window = build(std::move(made));
  const auto controllers = environment().complete_controllers();
  ASSERT_EQ(controllers.size(), 1u);
  FakeWebView& view = *controllers[0]->view.get();
  UINT64 id = 0;
  const auto load = [&](const std::wstring& address) {
    view.start_navigation(address, false, false, ++id);
    view.change_source(address);
    view.complete_navigation(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200, id);
  };
  // The page dies until it is given up; the given-up page's own load follows.
  const auto die_until_given_up = [&] {
    for (int reload = 0; reload < 3; ++reload) {
      view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
      ASSERT_EQ(view.log.back(), L"reload") << reload;
    }
    view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    ASSERT_EQ(view.log.back(), L"string") << "the program's page in the dead page's place";
    load(L"about:blank");
  };
  load(L"https://tavoru.com.br/mesa");

  die_until_given_up();
  const auto button = view.start_navigation(
      NavigationStart{L"about:blank", false, false, ++id, false, COREWEBVIEW2_NAVIGATION_KIND_RELOAD});
  EXPECT_EQ(button->cancelled, TRUE);
  EXPECT_EQ(view.log.back(), L"navigate https://tavoru.com.br/mesa") << "the page given up, loaded anew";
  load(L"https://tavoru.com.br/mesa");
  EXPECT_FALSE(page_rules::bring_back_given_up_page(*app_, "main")) << "no longer given up";

  die_until_given_up();  // three reloads again: the limit started over
  EXPECT_TRUE(page_rules::bring_back_given_up_page(*app_, "main"));
  EXPECT_EQ(view.log.back(), L"navigate https://tavoru.com.br/") << "the service's page";
  load(L"https://tavoru.com.br/");
  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  EXPECT_EQ(view.log.back(), L"reload") << "the limit started over";
}

// ICoreWebView2 add_DocumentTitleChanged and add_WindowCloseRequested
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2):
// the engine raises them for any page that sets its title or calls
// window.close(); the host decides what they do.
TEST_F(BackendViewsTest, OnlyAPopupTakesItsPagesTitleAndClosesAtItsWord) {
  auto main_settings = settings("main", "https://tavoru.com.br/");
  main_settings.on_new_window = [](const platform::NewWindowRequest&) { return platform::NewWindowDecision::Allow; };
  const auto main = build(std::move(main_settings));
  auto& view = *environment().complete_controllers().front()->view.get();
  view.change_title(L"Caixa de entrada (3)");
  view.request_close();
  ASSERT_TRUE(IsWindow(handle_of(*main)));
  EXPECT_EQ(app_->window("main"), main);
  EXPECT_EQ(window_text(handle_of(*main)), L"Tavoru");

  const auto request = ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://accounts.example/e"));
  view.on_new_window->Invoke(&view, request.get());
  auto& popup_view = *environment().complete_controllers().front()->view.get();
  const auto popup = app_->window("popup-1");
  ASSERT_TRUE(popup);
  popup_view.change_title(L"Entrar");
  EXPECT_EQ(window_text(handle_of(*popup)), L"Entrar");
  popup_view.request_close();
  EXPECT_FALSE(app_->window("popup-1"));
}

// ICoreWebView2Controller::NotifyParentWindowPositionChanged
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2controller):
// the host calls it when its window moves, so that the engine's own pop-ups
// (drop-downs, autofill, input methods) open in the right place.
TEST_F(BackendViewsTest, MovingTheWindowTellsTheEngine) {
  const auto main = build(settings("main", "https://tavoru.com.br/"));
  const auto controller = environment().complete_controllers().front();
  const HWND handle = handle_of(*main);
  SetWindowPos(handle, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_GE(controller->parent_moves, 1);
  const int after_move = controller->parent_moves;
  RECT dragged{220, 160, 620, 460};
  SendMessageW(handle, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&dragged));
  EXPECT_EQ(controller->parent_moves, after_move + 1) << "also while it is being dragged";
}

// ICoreWebView2Controller::MoveFocus: the view has the keyboard only when the
// host moves the focus into it; activation gives the focus to the host's window.
TEST_F(BackendViewsTest, TheViewTakesTheFocusWhenTheWindowIsActivatedAlsoWhenItArrivesLater) {
  auto main_settings = settings("main", "https://tavoru.com.br/");
  const auto main = build(std::move(main_settings));
  const HWND handle = handle_of(*main);
  ASSERT_TRUE(main->show());
  SetForegroundWindow(handle);
  SetFocus(handle);
  ASSERT_EQ(GetFocus(), handle);
  const auto controller = environment().complete_controllers().front();
  EXPECT_EQ(controller->focus_moves,
            std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON>{COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC})
      << "the view came after the activation";

  SetFocus(nullptr);
  SetFocus(handle);
  EXPECT_EQ(controller->focus_moves.size(), 2u);

  // A window shown without activation leaves the focus where it is, and
  // takes it into its view once the user activates it.
  auto widget_settings = settings("widgets", "https://tavoru.app/mesa/");
  widget_settings.focused = false;
  const auto widgets = build(std::move(widget_settings));
  ASSERT_TRUE(widgets->show());
  const auto widget_controller = environment().complete_controllers().front();
  EXPECT_TRUE(widget_controller->focus_moves.empty());
  SetForegroundWindow(handle_of(*widgets));
  SetFocus(handle_of(*widgets));
  EXPECT_EQ(widget_controller->focus_moves.size(), 1u);
}

}  // namespace
}  // namespace tavoru::win32

namespace tavoru::win32 {
namespace {

// The run weighs the page processes of the engine it has now
// (ICoreWebView2Environment8::GetProcessInfos and Environment13's
// GetProcessExtendedInfos list those "using same user data folder"): after the browser process ended and the windows got a new
// environment, those the new one lists.
TEST(BackendMemoryWatch, ThePageProcessesOfTheCurrentEngineAreWeighedAgainstTheProgramsLimit) {
  std::vector<ComPtr<FakeEnvironment>> environments{ComPtr<FakeEnvironment>::adopt(new FakeEnvironment)};
  environments[0]->processes = {{4100, COREWEBVIEW2_PROCESS_KIND_BROWSER, {}}, {4200, COREWEBVIEW2_PROCESS_KIND_RENDERER, {}}};
  std::vector<std::uint32_t> offered;
  platform::Program program;
  program.identity = {"Tavoru", "0.0.0", "app.tavoru.windows"};
  program.page_memory = {.limit_mib = 512, .free_caches_at = 0.5, .free_all_at = 0.75, .end_at = 1.5,
                         .check_every = std::chrono::milliseconds(20), .relieve_every = std::chrono::milliseconds(20)};
  EngineHooks engine;
  engine.new_environment = [&](EngineHooks::Made made) {
    environments.push_back(ComPtr<FakeEnvironment>::adopt(new FakeEnvironment));
    environments.back()->processes = {{5200, COREWEBVIEW2_PROCESS_KIND_RENDERER, {}}};
    made(S_OK, ComPtr<ICoreWebView2Environment>(environments.back().get()));
    return S_OK;
  };
  engine.end_over_limit = [&](std::uint32_t id, std::uint64_t limit_bytes, FILETIME) {
    EXPECT_EQ(limit_bytes, 768u * 1024 * 1024);
    offered.push_back(id);
    return false;
  };
  BackendApp app(program, {"tavoru.exe"}, ComPtr<ICoreWebView2Environment>(environments[0].get()), std::move(engine));
  const auto offered_last = [&](std::uint32_t id) {
    return testing::pump_messages_until([&] { return !offered.empty() && offered.back() == id; }, kSettle);
  };
  EXPECT_TRUE(offered_last(4200));

  platform::WindowSettings settings;
  settings.label = "main";
  settings.url = "https://tavoru.com.br/";
  settings.visible = false;
  settings.page.on_page_gone = [] { return platform::PageGoneDecision::Reload; };
  ASSERT_TRUE(app.build_window(std::move(settings)));
  ASSERT_EQ(environments[0]->complete_controllers().size(), 1u);
  environments[0]->end_browser_process();
  EXPECT_TRUE(offered_last(5200));
  app.tear_down();
}

}  // namespace
}  // namespace tavoru::win32
