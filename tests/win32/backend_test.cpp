// The backend's application and windows on test doubles of the SDK's COM
// interfaces: what the program sees of the engine's page calls, windows,
// pop-ups and local content.

#include "platform/win32/backend_app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/backend.h"
#include "platform/win32/desktop/instance_guard.h"
#include "platform/win32/system/process_context.h"
#include "platform/win32/system/timers.h"
#include "platform/win32/system/wide_text.h"
#include "fake_shell.h"
#include "test_support.h"
#include "webview2/fake_engine.h"

namespace tavoru::win32 {
namespace {

using webview2::testing::FakeController;
using webview2::testing::FakeEnvironment;
using webview2::testing::FakeNewWindowRequest;

constexpr std::string_view kStartPage = "<!doctype html><p>Tavoru</p>";

class BackendTest : public ::testing::Test {
 protected:
  BackendTest() {
    program_.identity.product_name = "Tavoru";
    program_.identity.identifier = "app.tavoru.windows";
    program_.local_content = [](std::string_view path) -> std::optional<platform::LocalAsset> {
      if (path != "/index.html") return std::nullopt;
      return platform::LocalAsset{"text/html; charset=utf-8", kStartPage};
    };
    program_.on_page_call = [this](platform::App&, platform::PageCall call) {
      calls_.push_back(call);
      call.reply(platform::PageReply{true, R"("feito")"});
    };
    app_ = std::make_unique<BackendApp>(program_, std::vector<std::string>{"tavoru.exe"},
                                        ComPtr<ICoreWebView2Environment>(environment_.get()));
  }
  ~BackendTest() override { app_->tear_down(); }

  // A window of the program whose view the engine has made.
  std::pair<std::shared_ptr<platform::Window>, ComPtr<FakeController>> open(platform::WindowSettings settings) {
    auto built = app_->build_window(std::move(settings));
    EXPECT_TRUE(built) << (built ? "" : built.error());
    auto controllers = environment_->complete_controllers();
    EXPECT_EQ(controllers.size(), 1u);
    return {built.value(), controllers.front()};
  }

  static platform::WindowSettings settings(const std::string& label) {
    platform::WindowSettings made;
    made.label = label;
    made.url = "https://tavoru.com.br/";
    made.visible = false;
    return made;
  }

  static HWND handle_of(platform::Window& window) { return static_cast<BackendWindow&>(window).handle(); }

  static std::wstring call(std::uint64_t id, const std::string& command) {
    return to_wide(R"({"tavoruCall":)" + std::to_string(id) + R"(,"command":")" + command + R"(","args":{}})");
  }

  platform::Program program_;
  ComPtr<FakeEnvironment> environment_ = ComPtr<FakeEnvironment>::adopt(new FakeEnvironment);
  std::unique_ptr<BackendApp> app_;
  std::vector<platform::PageCall> calls_;
};

TEST_F(BackendTest, PageCallsArriveWithTheWindowsLabelAndTheOriginTheEngineReports) {
  auto [main, main_controller] = open(settings("main"));
  auto [widgets, widget_controller] = open(settings("widgets"));
  auto& main_view = *main_controller->view.get();
  const auto frame = main_view.add_frame();

  struct Case {
    const char* what;
    std::function<void()> send;
    std::string label;
    bool local;
    std::string origin;
  };
  const Case cases[] = {
      {"top document", [&] { main_view.send(L"https://tavoru.com.br/conta", call(1, "versao_app")); }, "main", false,
       "https://tavoru.com.br"},
      {"foreign frame", [&] { frame->send(L"https://parceiro.example:8443/w", call(2, "ligar_widget")); }, "main",
       false, "https://parceiro.example:8443"},
      {"widget page", [&] { widget_controller->view->send(L"https://tavoru.app/mesa/?t=a", call(3, "avisar")); },
       "widgets", false, "https://tavoru.app"},
      {"local content", [&] { main_view.send(L"https://tavoru.localhost/index.html", call(4, "versao_app")); }, "main",
       true, "https://tavoru.localhost"},
  };
  for (const auto& c : cases) {
    calls_.clear();
    c.send();
    ASSERT_EQ(calls_.size(), 1u) << c.what;
    EXPECT_EQ(calls_[0].window_label, c.label) << c.what;
    EXPECT_EQ(calls_[0].caller.local_content, c.local) << c.what;
    EXPECT_EQ(calls_[0].caller.origin, c.origin) << c.what;
  }
  EXPECT_EQ(calls_[0].arguments.json, "{}");
  // Each answer went to the document that asked.
  EXPECT_EQ(main_view.posted.size(), 2u);
  EXPECT_EQ(frame->posted.size(), 1u);
  EXPECT_EQ(widget_controller->view->posted.size(), 1u);
}

// A document without an origin of its own is refused by the program, in
// its words for every refused caller, before the command is looked at.
TEST_F(BackendTest, CallsTheEngineCannotAttributeAreRefusedInTheProgramsWords) {
  std::vector<std::string> screened;
  program_.page_call_intake.screen = [&](const platform::PageCall& call) -> std::optional<platform::PageReply> {
    screened.push_back(call.command + " " + (call.caller.local_content ? "local" : "page") + " [" + call.caller.origin + "]");
    if (!call.caller.origin.empty()) return std::nullopt;
    return platform::PageReply{false, "\"Command " + call.command + " not allowed by ACL\""};
  };
  auto [main, controller] = open(settings("main"));
  auto& view = *controller->view.get();
  const auto frame = view.add_frame();
  view.send(L"", call(1, "versao_app"));
  view.send(L"about:blank", call(2, "versao_app"));
  frame->send(L"data:text/html,x", call(3, "ligar_widget"));
  frame->send(L"about:srcdoc", call(4, "ligar_widget"));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(screened, (std::vector<std::string>{"versao_app page []", "versao_app page []", "ligar_widget page []",
                                                "ligar_widget page []"}));
  ASSERT_EQ(view.posted.size(), 2u);
  EXPECT_EQ(view.posted[0], LR"({"ok":false,"tavoruReply":1,"value":"Command versao_app not allowed by ACL"})");
  ASSERT_EQ(frame->posted.size(), 2u);
  EXPECT_EQ(frame->posted[1], LR"({"ok":false,"tavoruReply":4,"value":"Command ligar_widget not allowed by ACL"})");
}

// Frames inside frames are reported only to whoever listens to their parent
// frame's FrameCreated (Microsoft's reference, ICoreWebView2Frame7): a
// service page two levels down gets its answer, a foreign one the program's
// refusal, each in its own document.
TEST_F(BackendTest, FramesBelowTheFirstLevelReachTheProgramAndGetTheirOwnAnswers) {
  program_.page_call_intake.screen = [](const platform::PageCall& call) -> std::optional<platform::PageReply> {
    if (call.caller.origin == "https://tavoru.com.br") return std::nullopt;
    return platform::PageReply{false, "\"Command " + call.command + " not allowed by ACL\""};
  };
  auto [main, controller] = open(settings("main"));
  auto& view = *controller->view.get();
  const auto child = view.add_frame();
  const auto grandchild = child->add_frame();
  const auto foreign = grandchild->add_frame();
  grandchild->send(L"https://tavoru.com.br/mesa/", call(1, "versao_app"));
  foreign->send(L"https://anuncios.example/", call(2, "versao_app"));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].caller.origin, "https://tavoru.com.br");
  ASSERT_EQ(grandchild->posted.size(), 1u);
  EXPECT_EQ(grandchild->posted[0], LR"({"ok":true,"tavoruReply":1,"value":"feito"})");
  ASSERT_EQ(foreign->posted.size(), 1u);
  EXPECT_EQ(foreign->posted[0], LR"({"ok":false,"tavoruReply":2,"value":"Command versao_app not allowed by ACL"})");
  EXPECT_TRUE(child->posted.empty());
  EXPECT_TRUE(view.posted.empty());
}

TEST_F(BackendTest, TheProgramsIntakeAnswersRefusedAndOverlongCallsBeforeTheyAreDelivered) {
  std::vector<std::string> screened;
  program_.page_call_intake.screen = [&](const platform::PageCall& call) -> std::optional<platform::PageReply> {
    screened.push_back(call.command + " " + call.window_label + " " + call.caller.origin);
    if (call.command == "proibido") return platform::PageReply{false, R"("recusado")"};
    return std::nullopt;
  };
  program_.page_call_intake.max_body_bytes = 8;
  program_.page_call_intake.over_limit = [](const platform::PageCall&) {
    return platform::PageReply{false, R"("longo demais")"};
  };
  auto [main, controller] = open(settings("main"));
  auto& view = *controller->view.get();
  view.send(L"https://tavoru.com.br/", call(1, "proibido"));
  view.send(L"https://tavoru.com.br/",
            to_wide(R"({"tavoruCall":2,"command":"avisar","args":{"titulo":"muito longo"}})"));
  view.send(L"https://tavoru.com.br/", call(3, "versao_app"));
  EXPECT_EQ(screened, (std::vector<std::string>{"proibido main https://tavoru.com.br", "avisar main https://tavoru.com.br",
                                                "versao_app main https://tavoru.com.br"}));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].command, "versao_app");
  ASSERT_EQ(view.posted.size(), 3u);
  EXPECT_NE(view.posted[0].find(L"recusado"), std::wstring::npos);
  EXPECT_NE(view.posted[1].find(L"longo demais"), std::wstring::npos);
}

TEST_F(BackendTest, TasksRunLaterFromTheMessageLoopInTheirOrder) {
  std::vector<int> ran;
  app_->run_later(std::chrono::milliseconds(60), [&] { ran.push_back(2); });
  app_->run_later(std::chrono::milliseconds(10), [&] { ran.push_back(1); });
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(testing::pump_messages_until([&] { return ran.size() == 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(BackendTest, ACloseTheProgramCancelsHidesTheWindowAndOneItLetsThroughDestroysIt) {
  auto [main, controller] = open(settings("main"));
  main->add_event_listener([](platform::Window& window, platform::WindowEvent& event) {
    if (event.kind() != platform::WindowEventKind::CloseRequested) return;
    event.cancel_close();
    window.hide().drop();
  });
  const HWND handle = handle_of(*main);
  ASSERT_TRUE(main->show());
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_FALSE(IsWindowVisible(handle));
  EXPECT_EQ(app_->window("main"), main);
  EXPECT_FALSE(controller->closed);

  auto [other, other_controller] = open(settings("outra"));
  const HWND other_handle = handle_of(*other);
  SendMessageW(other_handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(other_handle));
  EXPECT_EQ(app_->window("outra"), nullptr);
  EXPECT_TRUE(other_controller->closed);
  EXPECT_FALSE(other->show());
}

TEST_F(BackendTest, MovesReachTheWindowsListeners) {
  auto [widgets, controller] = open(settings("widgets"));
  int moves = 0;
  widgets->add_event_listener([&](platform::Window&, platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::Moved) ++moves;
  });
  SetWindowPos(handle_of(*widgets), nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_GE(moves, 1);
  const auto position = widgets->outer_position();
  ASSERT_TRUE(position);
  EXPECT_EQ(position->x, 120);
  EXPECT_EQ(position->y, 80);
}

TEST_F(BackendTest, AnAllowedPopupGetsAViewOfItsOwnThatKeepsTheOpenerAndADeniedOneOpensNothing) {
  std::vector<std::string> asked;
  auto main_settings = settings("main");
  main_settings.on_new_window = [&](const platform::NewWindowRequest& request) {
    const std::string& url = request.url;
    asked.push_back(url);
    return url.starts_with("https://accounts.example/") ? platform::NewWindowDecision::Allow
                                                         : platform::NewWindowDecision::Deny;
  };
  auto [main, controller] = open(std::move(main_settings));
  auto& view = *controller->view.get();

  const auto denied = ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://outro.example/"));
  view.on_new_window->Invoke(&view, denied.get());
  EXPECT_TRUE(denied->handled);
  EXPECT_TRUE(environment_->waiting.empty()) << "no view was made for it";

  const auto allowed = ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://accounts.example/e"));
  view.on_new_window->Invoke(&view, allowed.get());
  EXPECT_FALSE(allowed->handled);
  EXPECT_EQ(allowed->deferral->completed, 0) << "the request waits for the pop-up's view";
  const auto popups = environment_->complete_controllers();
  ASSERT_EQ(popups.size(), 1u);
  // The engine opens the page in the view it was given, with window.opener.
  EXPECT_EQ(allowed->new_window.get(), static_cast<ICoreWebView2*>(popups[0]->view.get()));
  EXPECT_EQ(allowed->completed_when_filled, 0) << "filled before the request was let go";
  EXPECT_EQ(allowed->deferral->completed, 1);
  const auto popup = app_->window("popup-1");
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->is_visible().value(), true);
  EXPECT_EQ(asked, (std::vector<std::string>{"https://outro.example/", "https://accounts.example/e"}));

  // The pop-up's own pages follow the opener's policy.
  auto& popup_view = *popups[0]->view.get();
  const auto nested = ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://outro.example/2"));
  popup_view.on_new_window->Invoke(&popup_view, nested.get());
  EXPECT_TRUE(nested->handled);
}

TEST_F(BackendTest, APopupLivesUnderItsOpenersRulesAndAForeignDialogNeverComesUp) {
  std::vector<std::string> navigations;
  int dialogs = 0;
  auto main_settings = settings("main");
  main_settings.on_new_window = [](const platform::NewWindowRequest&) { return platform::NewWindowDecision::Allow; };
  main_settings.page.on_navigation = [&](const platform::NavigationRequest& request) {
    navigations.push_back(request.url);
    return request.url.starts_with("https://accounts.example/") ? platform::NavigationDecision::Allow
                                                                 : platform::NavigationDecision::Refuse;
  };
  main_settings.page.on_dialog = [&](const platform::DialogRequest& request) {
    ++dialogs;
    EXPECT_TRUE(request.frame_origin.empty()) << "no tag of ours: nobody the engine can name";
    return platform::DialogDecision::Dismiss;
  };
  auto [main, controller] = open(std::move(main_settings));
  auto& view = *controller->view.get();
  EXPECT_EQ(controller->external_drop, FALSE);

  const auto request = ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://accounts.example/e"));
  view.on_new_window->Invoke(&view, request.get());
  const auto popups = environment_->complete_controllers();
  ASSERT_EQ(popups.size(), 1u);
  auto& popup_view = *popups[0]->view.get();
  EXPECT_FALSE(popup_view.start_navigation(L"https://accounts.example/e", true)->cancelled);
  EXPECT_TRUE(popup_view.start_navigation(L"https://tavoru.com.br.evil.example/", false)->cancelled);
  EXPECT_EQ(navigations, (std::vector<std::string>{"https://accounts.example/e", "https://tavoru.com.br.evil.example/"}));

  ASSERT_TRUE(main->show());
  const auto alert = view.open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, L"\x1F" L"falso\x1F" L"a\x1F" L"x\x1F" L"oi");
  popup_view.open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, L"Sair?");
  EXPECT_EQ(dialogs, 2);
  EXPECT_FALSE(alert->deferral) << "answered at once";
  EXPECT_FALSE(testing::wait_for_message_box(GetCurrentProcessId(), std::chrono::milliseconds(300)));
}

TEST_F(BackendTest, TheProgramsLocalContentIsServedToItsWindows) {
  auto [main, controller] = open(settings("main"));
  auto& view = *controller->view.get();
  const auto page = webview2::testing::request_resource(view, *environment_.get(), L"https://tavoru.localhost/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, kStartPage);
  EXPECT_EQ(page->headers, L"Content-Type: text/html; charset=utf-8");
  const auto missing = webview2::testing::request_resource(view, *environment_.get(), L"https://tavoru.localhost/x");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

// Microsoft's reference, ICoreWebView2NewWindowRequestedEventArgs::
// put_NewWindow: WebResourceRequested for the new window's contents is set up
// after NewWindow is set; the engine loads the page once the deferral is
// completed.
TEST_F(BackendTest, APopupOfTheProgramsLocalContentIsServedItsPage) {
  auto main_settings = settings("main");
  main_settings.on_new_window = [](const platform::NewWindowRequest&) { return platform::NewWindowDecision::Allow; };
  auto [main, controller] = open(std::move(main_settings));
  auto& view = *controller->view.get();
  const auto request =
      ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://tavoru.localhost/index.html"));
  view.on_new_window->Invoke(&view, request.get());
  const auto popups = environment_->complete_controllers();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(request->deferral->completed, 1);
  ASSERT_TRUE(*request->first_response) << "the pop-up's first load was served";
  EXPECT_EQ(environment_->responses.back()->body, kStartPage);
  EXPECT_EQ(environment_->responses.back()->status, 200);
}

TEST_F(BackendTest, TheWidgetWindowIsFramelessTransparentOffTheTaskbarAndShownWithoutActivation) {
  auto widget_settings = settings("widgets");
  widget_settings.decorations = false;
  widget_settings.resizable = false;
  widget_settings.transparent = true;
  widget_settings.skip_taskbar = true;
  widget_settings.focused = false;
  widget_settings.context_menu = false;
  widget_settings.position = platform::LogicalPosition{40, 60};
  widget_settings.inner_size = {300, 200};
  auto [widgets, controller] = open(std::move(widget_settings));
  const HWND handle = handle_of(*widgets);
  EXPECT_EQ(controller->view->settings->context_menus, FALSE) << "no Print or Save as on the desktop";

  ASSERT_EQ(environment_->creation_backgrounds.size(), 1u);
  ASSERT_TRUE(environment_->creation_backgrounds[0]) << "given with the controller's options";
  EXPECT_EQ(environment_->creation_backgrounds[0]->A, 0);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_STYLE));
  const auto extended = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_EXSTYLE));
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
  EXPECT_TRUE(extended & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(extended & WS_EX_NOACTIVATE);
  // Nothing of the window's own can keep old pixels under the page: it renders
  // to no redirection surface ("Extended Window Styles", WS_EX_NOREDIRECTIONBITMAP,
  // learn.microsoft.com/windows/win32/winmsg/extended-window-styles) and its
  // class paints no background ("WNDCLASSEXW structure", hbrBackground).
  EXPECT_TRUE(extended & WS_EX_NOREDIRECTIONBITMAP);
  EXPECT_EQ(GetClassLongPtrW(handle, GCLP_HBRBACKGROUND), 0);
  RECT outer{};
  GetWindowRect(handle, &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 60);
  EXPECT_EQ(outer.right - outer.left, 300);

  const HWND before = GetForegroundWindow();
  ASSERT_TRUE(widgets->show());
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_NE(GetForegroundWindow(), handle);
  EXPECT_EQ(GetForegroundWindow(), before);

  auto [main, main_controller] = open(settings("main"));
  EXPECT_FALSE(main_controller->background || environment_->creation_backgrounds.back())
      << "an ordinary window keeps the engine's white";
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLongPtrW(handle_of(*main), GWL_STYLE)) & WS_CAPTION);
}

// Input from another thread, as the user gives it: the low-level mouse hook
// runs on the thread that set it, while that thread dispatches messages
// ("LowLevelMouseProc callback function", "SendInput function",
// https://learn.microsoft.com/en-us/windows/win32/winmsg/lowlevelmouseproc,
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-sendinput).
void give_input_while_dispatching(const std::vector<INPUT>& steps) {
  std::atomic<bool> done = false;
  std::thread user([&] {
    for (INPUT step : steps) {
      SendInput(1, &step, sizeof step);
      Sleep(40);
    }
    done = true;
  });
  while (!done) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(5);
  }
  user.join();
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(100));
}

INPUT key(WORD virtual_key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT mouse(int x, int y, DWORD button = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
  input.mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  return input;
}

// A frameless window has no caption (no HTCAPTION to drag): Alt with the
// primary button moves it, and the move counts once, when it is dropped.
TEST_F(BackendTest, AltDragMovesTheFramelessWindowAndReportsOneMoveWhenDropped) {
  struct Drag {
    bool with_alt;
    POINT expected_corner;
    int expected_moves;
  };
  for (const Drag drag : {Drag{true, {300, 200}, 1}, Drag{false, {100, 100}, 0}}) {
    SCOPED_TRACE(drag.with_alt ? "with Alt" : "without Alt");
    auto widget_settings = settings(drag.with_alt ? "widgets" : "widgets-plain");
    widget_settings.decorations = false;
    widget_settings.focused = false;
    widget_settings.visible = true;
    widget_settings.position = platform::LogicalPosition{100, 100};
    widget_settings.inner_size = {300, 200};
    auto [widgets, controller] = open(std::move(widget_settings));
    testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(100));
    int moves = 0;
    widgets->add_event_listener([&](platform::Window&, platform::WindowEvent& event) {
      if (event.kind() == platform::WindowEventKind::Moved) ++moves;
    });
    std::vector<INPUT> steps;
    if (drag.with_alt) steps.push_back(key(VK_MENU, false));
    steps.push_back(mouse(150, 130));
    steps.push_back(mouse(150, 130, MOUSEEVENTF_LEFTDOWN));
    steps.push_back(mouse(250, 180));
    steps.push_back(mouse(350, 230));
    steps.push_back(mouse(350, 230, MOUSEEVENTF_LEFTUP));
    if (drag.with_alt) steps.push_back(key(VK_MENU, true));
    give_input_while_dispatching(steps);

    const auto corner = widgets->outer_position();
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->x, drag.expected_corner.x);
    EXPECT_EQ(corner->y, drag.expected_corner.y);
    EXPECT_EQ(moves, drag.expected_moves);
    static_cast<BackendWindow&>(*widgets).destroy();
  }
}

// When explorer.exe ends, the windows it owned lose their owner, and the new
// shell sends "TaskbarCreated" to every top-level window ("Taskbar Creation
// Notification", Windows Shell documentation): the widget window takes the
// new icon host as its owner, and a window never put on the desktop stays
// unowned.
TEST_F(BackendTest, AfterAShellRestartTheWidgetWindowIsOnTheNewDesktop) {
  auto [widgets, widget_controller] = open(settings("widgets"));
  auto [main, main_controller] = open(settings("main"));
  const HWND widget = handle_of(*widgets);
  {
    testing::ShellThread first_shell(testing::IconView::InWorker);
    ASSERT_TRUE(widgets->attach_to_desktop());
    ASSERT_EQ(GetWindow(widget, GW_OWNER), first_shell.icon_host());
  }
  ASSERT_TRUE(IsWindow(widget));
  testing::ShellThread second_shell(testing::IconView::InWorker);
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  for (const auto& window : {widgets, main}) SendMessageW(handle_of(*window), taskbar_created, 0, 0);
  EXPECT_EQ(GetWindow(widget, GW_OWNER), second_shell.icon_host());
  EXPECT_EQ(GetWindow(handle_of(*main), GW_OWNER), nullptr);
}

// Wine has no toast classes ("RoGetActivationFactory" fails), so a notice
// comes as the tray icon's balloon, or not at all before the icon exists:
// the outcome says so in the backend's words, and once the icon is there
// the same notice is told shown.
TEST_F(BackendTest, ANoticeIsToldShownOrWhyNot) {
  std::vector<base::Status> told;
  const auto tell = [&told](const base::Status& shown) { told.push_back(shown); };
  EXPECT_FALSE(app_->notify("Aviso", "sem bandeja", tell));
  ASSERT_EQ(told.size(), 1u);
  ASSERT_FALSE(told[0].ok());
  EXPECT_NE(told[0].error().find("tray icon"), std::string::npos) << told[0].error();

  platform::TraySettings tray;
  tray.id = "tavoru";
  tray.tooltip = "Tavoru";
  ASSERT_TRUE(app_->build_tray(std::move(tray)));
  EXPECT_TRUE(app_->notify("Aviso", "com bandeja", tell));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].ok()) << told[1].error();
}

TEST_F(BackendTest, TwoWindowsCannotShareALabel) {
  auto [main, controller] = open(settings("main"));
  const auto again = app_->build_window(settings("main"));
  EXPECT_FALSE(again);
  EXPECT_EQ(app_->window("main"), main);
}

}  // namespace
}  // namespace tavoru::win32

namespace tavoru::win32 {
namespace {

// Start-up failures end without a dialog, as on every platform: only a
// missing engine earns a message box.
TEST(BackendStartFailure, AnEngineThatFailsForAnotherReasonIsReportedWithoutABox) {
  Backend backend([] {
    return base::Result<webview2::EnvironmentFactory>(
        [](const std::wstring&, ICoreWebView2EnvironmentOptions*,
           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) { return E_ACCESSDENIED; });
  });
  platform::Program program;
  program.identity = {"Tavoru", "0.0.0", "app.tavoru.windows.start-failure-test"};
  const auto ran = backend.run(std::move(program));
  ASSERT_FALSE(ran);
  EXPECT_NE(ran.error().find("0x80070005"), std::string::npos) << ran.error();

  // A box would keep this call waiting for its user.
  auto reported = std::async(std::launch::async, [&] { backend.report_start_failure("erro ao iniciar o Tavoru: x"); });
  const bool returned = reported.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!returned) {
    if (const HWND box = testing::wait_for_message_box(GetCurrentProcessId(), std::chrono::seconds(1))) {
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  }
  EXPECT_TRUE(returned) << "a message box came up";
}

// The environment's language ("ICoreWebView2EnvironmentOptions::get_Language":
// the language of the browser's own UI and of the Accept-Language header) is
// the one the program names.
TEST(BackendStartFailure, TheEngineIsAskedForTheProgramsLanguage) {
  for (const std::string language : {"pt-BR", "en-GB"}) {
    std::wstring asked;
    Backend backend([&asked] {
      return base::Result<webview2::EnvironmentFactory>(
          [&asked](const std::wstring&, ICoreWebView2EnvironmentOptions* options,
                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
            LPWSTR value = nullptr;
            if (options && SUCCEEDED(options->get_Language(&value)) && value) asked = value;
            CoTaskMemFree(value);
            return E_ACCESSDENIED;
          });
    });
    platform::Program program;
    program.identity = {"Tavoru", "0.0.0", "app.tavoru.windows.language-test"};
    program.language = language;
    EXPECT_FALSE(backend.run(std::move(program)));
    EXPECT_EQ(asked, to_wide(language));
  }
}

}  // namespace
}  // namespace tavoru::win32

namespace tavoru::win32 {
namespace {

// The program's memory limit reaches the engine as browser arguments of the
// environment's options, which the runtime passes to its browser process's
// command ("ICoreWebView2EnvironmentOptions::put_AdditionalBrowserArguments",
// WebView2 Win32 reference); the factory here reads them as the runtime would.
TEST(BackendEngineStart, TheEngineStartsWithThePagesScriptHeapHeldToTheProgramsMemoryLimit) {
  struct Case {
    std::uint32_t limit_mib;
    std::wstring arguments;
  };
  const Case cases[] = {
      {1024, L"--js-flags=--max-old-space-size=1024"},
      {256, L"--js-flags=--max-old-space-size=256"},
      {0, L""},  // the engine's own limits
  };
  for (const auto& c : cases) {
    std::optional<std::wstring> given;
    Backend backend([&] {
      return base::Result<webview2::EnvironmentFactory>(
          [&](const std::wstring&, ICoreWebView2EnvironmentOptions* options,
              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
            if (options) given = webview2::co_task_string_from([&](LPWSTR* value) {
              return options->get_AdditionalBrowserArguments(value);
            });
            return E_ACCESSDENIED;
          });
    });
    platform::Program program;
    program.identity = {"Tavoru", "0.0.0", "app.tavoru.windows.memory-arguments-test"};
    program.page_memory.limit_mib = c.limit_mib;
    EXPECT_FALSE(backend.run(std::move(program)));
    EXPECT_EQ(given, c.arguments) << c.limit_mib;
  }
}

// CreateCoreWebView2EnvironmentWithOptions answers through its completed
// handler, later, from the message loop ("CreateCoreWebView2EnvironmentWithOptions
// function", WebView2 Win32 reference); a later start that hands over in the
// meantime reaches the program once its setup has run, not never.
TEST(BackendHandoff, ALaterStartDuringTheEnginesStartReachesTheProgramAfterSetup) {
  const std::string identifier = testing::unique_identifier("app.tavoru.windows.queued-handoff");
  ComPtr<webview2::testing::FakeEnvironment> environment =
      ComPtr<webview2::testing::FakeEnvironment>::adopt(new webview2::testing::FakeEnvironment);
  std::atomic<bool> handed_over = false;
  std::thread later_start;
  Backend backend([&] {
    return base::Result<webview2::EnvironmentFactory>(
        [&](const std::wstring&, ICoreWebView2EnvironmentOptions*,
            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
          ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> completed(handler);
          // A later start hands over while the engine is still starting.
          later_start = std::thread([&] {
            EXPECT_EQ(acquire_instance(identifier, {}), nullptr);
            handed_over = true;
          });
          // The engine is ready only once the hand-off has been answered.
          auto complete_when_handed_over = std::make_shared<std::function<void()>>();
          *complete_when_handed_over = [&, completed, complete_when_handed_over] {
            if (!handed_over) return run_later(std::chrono::milliseconds(10), *complete_when_handed_over);
            completed->Invoke(S_OK, environment.get());
          };
          run_later(std::chrono::milliseconds(10), *complete_when_handed_over);
          return S_OK;
        });
  });
  std::vector<std::string> order;
  platform::Program program;
  program.identity = {"Tavoru", "0.0.0", identifier};
  program.setup = [&](platform::App& app) {
    order.push_back("setup");
    app.run_later(std::chrono::seconds(5), [&app] { app.exit(2); });
    return base::Status::success();
  };
  program.on_second_instance = [&](platform::App& app, const std::vector<std::string>& arguments,
                                   const std::string&) {
    order.push_back("later start with " + std::to_string(arguments.size()) + " arguments");
    app.exit(0);
  };
  const auto ran = backend.run(std::move(program));
  later_start.join();
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran.value(), 0) << "the later start never reached the program";
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "setup");
  EXPECT_EQ(order[1], "later start with " + std::to_string(command_line_arguments().size()) + " arguments");
}

}  // namespace
}  // namespace tavoru::win32
