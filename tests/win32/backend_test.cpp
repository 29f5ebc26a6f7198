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
#include "platform/win32/desktop/toast_activation.h"
#include "platform/win32/desktop/toast_interfaces.h"
#include "platform/win32/desktop/instance_guard.h"
#include "platform/win32/system/process_context.h"
#include "platform/win32/system/timers.h"
#include "platform/win32/system/wide_text.h"
#include "fake_shell.h"
#include "fake_toasts.h"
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
  program_.page_call_admission.screen = [&](const platform::PageCall& call) -> std::optional<platform::PageReply> {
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
  program_.page_call_admission.screen = [](const platform::PageCall& call) -> std::optional<platform::PageReply> {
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

TEST_F(BackendTest, TheProgramsAdmissionAnswersRefusedAndOverlongCallsBeforeTheyAreDelivered) {
  std::vector<std::string> screened;
  program_.page_call_admission.screen = [&](const platform::PageCall& call) -> std::optional<platform::PageReply> {
    screened.push_back(call.command + " " + call.window_label + " " + call.caller.origin);
    if (call.command == "proibido") return platform::PageReply{false, R"("recusado")"};
    return std::nullopt;
  };
  program_.page_call_admission.max_body_bytes = 8;
  program_.page_call_admission.over_limit = [](const platform::PageCall&) {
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
  // A web page is judged once its document has named its sender; a refused
  // one gives way to the page before it.
  const auto navigate = [&](const std::wstring& url, bool user, UINT64 id) {
    const auto navigation = popup_view.start_navigation(url, user, false, id);
    popup_view.load_new_document(id);
    popup_view.send(url, L"{\"tavoruDocument\":\"\"}");
    return navigation;
  };
  EXPECT_FALSE(navigate(L"https://accounts.example/e", true, 1)->cancelled);
  navigate(L"https://tavoru.com.br.evil.example/", false, 2);
  EXPECT_EQ(popup_view.log.back(), L"back");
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

TEST_F(BackendTest, TheWidgetWindowIsFramelessTransparentOffTheTaskbarAndShownWithoutActivationYetFocusable) {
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
  EXPECT_FALSE(extended & WS_EX_NOACTIVATE) << "focusable: a click gives it the keyboard";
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
  // A click activates it ("WM_MOUSEACTIVATE": the default answer activates,
  // learn.microsoft.com/windows/win32/inputdev/wm-mouseactivate), so that
  // Alt+F4 reaches it.
  EXPECT_EQ(SendMessageW(handle, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(handle), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_ACTIVATE);
  int close_requests = 0;
  widgets->add_event_listener([&](platform::Window&, platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::CloseRequested) {
      ++close_requests;
      event.cancel_close();
    }
  });
  SetForegroundWindow(handle);
  EXPECT_EQ(GetForegroundWindow(), handle);
  SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);  // what Alt+F4 sends to the active window
  EXPECT_EQ(close_requests, 1);

  auto [main, main_controller] = open(settings("main"));
  EXPECT_FALSE(main_controller->background || environment_->creation_backgrounds.back())
      << "an ordinary window keeps the engine's white";
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLongPtrW(handle_of(*main), GWL_STYLE)) & WS_CAPTION);
}

// Input from another thread, as the user gives it, while this thread
// dispatches messages ("SendInput function",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-sendinput);
// `between` runs on that thread after each step.
void give_input_while_dispatching(const std::vector<INPUT>& steps, std::function<void(std::size_t)> between = {}) {
  std::atomic<bool> done = false;
  std::thread user([&] {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      INPUT step = steps[i];
      SendInput(1, &step, sizeof step);
      Sleep(40);
      if (between) between(i);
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

INPUT mouse(int x, int y, DWORD button = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
  input.mi.dy = MulDiv(y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  return input;
}

// A press at (150, 130) or `press_y`, a drag by (200, 100), the release.
std::vector<INPUT> drag_from(int press_y) {
  return {mouse(150, press_y), mouse(150, press_y, MOUSEEVENTF_LEFTDOWN), mouse(250, press_y + 50),
          mouse(350, press_y + 100), mouse(350, press_y + 100, MOUSEEVENTF_LEFTUP)};
}

platform::WindowSettings frameless(const std::string& label) {
  platform::WindowSettings made;
  made.label = label;
  made.url = "https://tavoru.com.br/mesa/";
  made.decorations = false;
  made.focused = false;
  made.position = platform::LogicalPosition{100, 100};
  made.inner_size = {300, 200};
  return made;
}

// A frameless window has no caption: the page's `app-region: drag` areas
// act as its title bar once the engine is told so
// (ICoreWebView2Settings9::put_IsNonClientRegionSupportEnabled, "supporting
// dragging of the entire WebView and its host app window, the title bar
// context menu upon right click, and the maximizing ... upon double click",
// learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2settings9).
// The engine moves the top-level window (WebView2Feedback #3605: a drag region
// moves the top-level frame) and shows the title-bar menu itself on a right
// click (#3565, by design; the hit-testing review #3367: "WebView2 will show
// the system menu manually"). The double gives the window what a title bar
// gets: a caption press (WM_NCLBUTTONDOWN with HTCAPTION) while the button is
// down, a caption double click, the window-menu request. The window is
// dragged with no hook held, its move counts once, when it is dropped, and
// it neither maximises nor shows a menu.
TEST_F(BackendTest, AFramelessWindowIsDraggedByThePagesTitleBarAndGetsNoOtherWindowControls) {
  auto [widgets, controller] = open(frameless("widgets"));
  EXPECT_EQ(controller->view->settings->non_client_regions, TRUE);
  EXPECT_EQ(controller->bounds.top, 0) << "the view fills the window";
  auto [main, main_controller] = open(settings("main"));
  EXPECT_EQ(main_controller->view->settings->non_client_regions, FALSE) << "a window with a title bar of its own";
  ASSERT_TRUE(widgets->show());
  const HWND handle = handle_of(*widgets);
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(100));
  int moves = 0;
  widgets->add_event_listener([&](platform::Window&, platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::Moved) ++moves;
  });

  give_input_while_dispatching(drag_from(130), [&](std::size_t step) {
    if (step == 1) PostMessageW(handle, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(150, 130));
  });
  const auto corner = widgets->outer_position();
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->x, 300);
  EXPECT_EQ(corner->y, 200);
  EXPECT_EQ(moves, 1);

  SendMessageW(handle, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(350, 230));
  SendMessageW(handle, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(IsZoomed(handle));
  // Opened, the menu would hold this thread in its own loop.
  EXPECT_EQ(SendMessageW(handle, 0x0313, 0, MAKELPARAM(350, 230)), 0);
  EXPECT_EQ(SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(350, 230)), 0);
  RECT outer{};
  GetWindowRect(handle, &outer);
  EXPECT_EQ(outer.right - outer.left, 300) << "not resized";
}

// An engine older than the non-client regions: a band along the top edge,
// above the view, is the window's title bar, as the system's own caption is
// (WM_NCHITTEST answered HTCAPTION, "WM_NCHITTEST message",
// learn.microsoft.com/windows/win32/inputdev/wm-nchittest): a press on it
// drags the window through the system's own move loop, a press below it
// reaches the page.
TEST_F(BackendTest, OnAnOlderRuntimeABandAboveTheViewDragsTheFramelessWindow) {
  environment_->runtime_lacks = {IID_ICoreWebView2Settings9};
  auto [widgets, controller] = open(frameless("widgets"));
  ASSERT_TRUE(widgets->show());
  const HWND handle = handle_of(*widgets);
  const LONG band = controller->bounds.top;
  EXPECT_EQ(band, MulDiv(8, static_cast<int>(GetDpiForWindow(handle)), 96));
  EXPECT_EQ(SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(150, 100 + band / 2)), HTCAPTION);
  EXPECT_EQ(SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(150, 100 + band + 2)), HTCLIENT);
  testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(100));
  int moves = 0;
  widgets->add_event_listener([&](platform::Window&, platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::Moved) ++moves;
  });

  // The system turns a press where the window answers HTCAPTION into a
  // caption press (WM_NCLBUTTONDOWN with that answer). Given so here: under
  // Wine a real press there that also activates the window takes the move
  // loop's capture away, and the loop then never ends.
  const LPARAM on_band = MAKELPARAM(150, 100 + band / 2);
  const LRESULT hit = SendMessageW(handle, WM_NCHITTEST, 0, on_band);
  give_input_while_dispatching(drag_from(130), [&](std::size_t step) {
    if (step == 1) PostMessageW(handle, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), on_band);
  });
  const auto corner = widgets->outer_position();
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->x, 300);
  EXPECT_EQ(corner->y, 200);
  EXPECT_EQ(moves, 1);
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
// The shell's launch may run a message loop of its own or show a box
// (DDE, "no program is associated"), which the engine rules out inside its
// event handlers ("Threading model for WebView2 apps": nested message loops
// and modal UI in an event handler are not supported,
// learn.microsoft.com/microsoft-edge/webview2/concepts/threading-model):
// an address the program opens from a page call or a new-window request is
// answered at once from the associations and launched after the handler
// has returned, from the message loop.
TEST(BackendUrlLaunch, AnAddressOpenedInsideAnEngineHandlerIsLaunchedAfterItReturns) {
  platform::Program program;
  program.identity = {"Tavoru", "0.0.0", "app.tavoru.windows"};
  std::vector<std::string> launched;
  bool inside_handler = false;
  bool launched_inside = false;
  std::vector<base::Status> answers;
  platform::App* running = nullptr;
  program.on_page_call = [&](platform::App& app, platform::PageCall call) {
    answers.push_back(app.open_url("https://tavoru.com.br/baixar/tavoru-windows.exe"));
    answers.push_back(app.open_url("sem-programa:x"));
    call.reply(platform::PageReply{true, "null"});
  };
  DesktopHooks desktop;
  UrlLaunch& url_launch = desktop.urls;
  url_launch.find_handler = [](const std::string& url) {
    return url.starts_with("https:") ? base::Status::success() : base::Status::failure("no program");
  };
  url_launch.launch = [&](const std::string& url) {
    launched_inside = launched_inside || inside_handler;
    launched.push_back(url);
    return base::Status::success();
  };
  auto environment = ComPtr<FakeEnvironment>::adopt(new FakeEnvironment);
  BackendApp app(program, {"tavoru.exe"}, ComPtr<ICoreWebView2Environment>(environment.get()), {},
                 std::move(desktop));
  running = &app;
  platform::WindowSettings main;
  main.label = "main";
  main.url = "https://tavoru.com.br/";
  main.visible = false;
  main.on_new_window = [&](const platform::NewWindowRequest& request) {
    running->open_url(request.url).drop();
    return platform::NewWindowDecision::Deny;
  };
  ASSERT_TRUE(app.build_window(std::move(main)));
  const auto controllers = environment->complete_controllers();
  ASSERT_EQ(controllers.size(), 1u);
  auto& view = *controllers[0]->view.get();

  inside_handler = true;
  view.send(L"https://tavoru.com.br/", LR"({"tavoruCall":1,"command":"atualizar_app","args":{}})");
  const auto request = ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://tavoru.com.br/ajuda"));
  view.on_new_window->Invoke(&view, request.get());
  inside_handler = false;
  EXPECT_TRUE(launched.empty()) << "nothing launched inside the handlers";
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_FALSE(answers[1].ok()) << "no program for it: the page hears so at once";

  testing::pump_messages_until([&] { return launched.size() >= 2; }, std::chrono::seconds(2));
  EXPECT_FALSE(launched_inside);
  EXPECT_EQ(launched, (std::vector<std::string>{"https://tavoru.com.br/baixar/tavoru-windows.exe",
                                                "https://tavoru.com.br/ajuda"}));
  app.tear_down();
}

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

// A button on a toast is a foreground action whose click activates the
// program's activator with the button's arguments ("Send a local toast
// notification from other types of unpackaged apps",
// learn.microsoft.com/windows/apps/design/shell/tiles-and-notifications/send-local-toast-other-apps;
// "INotificationActivationCallback::Activate": "invokedArgs: The arguments
// from the invoked button or toast"). The tray icon's balloon, where the
// system has no toasts, has no buttons (NOTIFYICONDATAW,
// learn.microsoft.com/windows/win32/api/shellapi/ns-shellapi-notifyicondataw).
TEST(BackendNoticeAction, AToastsButtonRunsItsActionAndABalloonShowsTheNoticeAlone) {
  platform::Program program;
  program.identity = {"Tavoru", "0.0.0", "app.tavoru.windows"};
  const auto environment = ComPtr<FakeEnvironment>::adopt(new FakeEnvironment);
  const auto app_with = [&](toast_testing::FakeToastSystem& system) {
    DesktopHooks desktop;
    desktop.toasts = system.classes();
    return std::make_unique<BackendApp>(program, std::vector<std::string>{"tavoru.exe"},
                                        ComPtr<ICoreWebView2Environment>(environment.get()), EngineHooks{},
                                        std::move(desktop));
  };
  int cancelled = 0;
  const platform::NotificationAction cancel{"Cancelar", [&] { ++cancelled; }};
  {
    toast_testing::FakeToastSystem system;
    const auto app = app_with(system);
    ASSERT_TRUE(app->notify_with_action("Baixando", "mensal.pdf", cancel));
    ASSERT_TRUE(app->notify_with_action("Baixando", "anual.pdf", {"Cancelar", [] {}}));
    ASSERT_EQ(system.notifier.shown.size(), 2u);
    const std::wstring& xml = system.notifier.shown[0];
    const std::wstring before = L"<action content=\"Cancelar\" arguments=\"";
    const auto start = xml.find(before);
    ASSERT_NE(start, std::wstring::npos) << to_utf8(xml);
    const auto from = start + before.size();
    const std::wstring arguments = xml.substr(from, xml.find(L'"', from) - from);

    EXPECT_FALSE(app->choose_notice_action(L"")) << "a click on the toast's body is the notice's";
    EXPECT_TRUE(app->choose_notice_action(L"acao=999")) << "an earlier run's button";
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(app->choose_notice_action(arguments));
    EXPECT_EQ(cancelled, 1) << "that notice's own action";
    app->tear_down();
  }
  {
    toast_testing::FakeToastSystem system;
    system.has_toasts = false;  // Wine, older systems
    const auto app = app_with(system);
    platform::TraySettings tray;
    tray.id = "tavoru";
    tray.tooltip = "Tavoru";
    ASSERT_TRUE(app->build_tray(std::move(tray)));
    EXPECT_TRUE(app->notify_with_action("Baixando", "mensal.pdf", cancel)) << "the balloon, without the button";
    EXPECT_FALSE(app->choose_notice_action(L""));
    EXPECT_EQ(cancelled, 1);
    app->tear_down();
  }
}

// A click on a toast: the system creates the class that the program's
// AppUserModelID names as its CustomActivator and calls Activate ("Send a
// local toast notification from other types of unpackaged apps",
// learn.microsoft.com/windows/apps/design/shell/tiles-and-notifications/send-local-toast-other-apps;
// "INotificationActivationCallback::Activate"). The program hears of the
// click once its setup has run (its answer shows the main window). The run
// registers its id for the shell with its own executable.
TEST(BackendToastClick, AClickOnAToastReachesTheProgramsNoticeClickHandler) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // as the process entry does
  const std::string identifier = testing::unique_identifier("app.tavoru.windows.toast-click");
  const std::wstring app_key = L"Software\\Classes\\AppUserModelId\\" + to_wide(identifier);
  ComPtr<webview2::testing::FakeEnvironment> environment =
      ComPtr<webview2::testing::FakeEnvironment>::adopt(new webview2::testing::FakeEnvironment);
  Backend backend([&] {
    return base::Result<webview2::EnvironmentFactory>(
        [&](const std::wstring&, ICoreWebView2EnvironmentOptions*,
            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
          handler->Invoke(S_OK, environment.get());
          return S_OK;
        });
  });
  std::vector<std::string> order;
  std::wstring registered_name;
  platform::Program program;
  program.identity = {"Tavoru", "0.0.0", identifier};
  program.setup = [&](platform::App& app) {
    order.push_back("setup");
    wchar_t name[64] = {};
    DWORD size = sizeof name;
    RegGetValueW(HKEY_CURRENT_USER, app_key.c_str(), L"DisplayName",
                 RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, name, &size);
    registered_name = name;
    app.run_later(std::chrono::milliseconds(10), [&order] {
      toast_abi::INotificationActivationCallback* callback = nullptr;
      if (FAILED(CoCreateInstance(toast_activator_class(), nullptr, CLSCTX_LOCAL_SERVER,
                                  toast_abi::INotificationActivationCallback::iid,
                                  reinterpret_cast<void**>(&callback)))) {
        order.push_back("no activator");
        return;
      }
      callback->Activate(L"app.tavoru.windows", L"", nullptr, 0);
      callback->Release();
      order.push_back("clicked");
    });
    app.run_later(std::chrono::seconds(5), [&app] { app.exit(2); });
    return base::Status::success();
  };
  program.on_notification_click = [&](platform::App& app) {
    order.push_back("notice clicked");
    app.exit(0);
  };
  const auto ran = backend.run(std::move(program));
  RegDeleteTreeW(HKEY_CURRENT_USER, app_key.c_str());
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran.value(), 0) << "the click never reached the program";
  EXPECT_EQ(order, (std::vector<std::string>{"setup", "clicked", "notice clicked"}));
  EXPECT_EQ(registered_name, L"Tavoru");
  CoUninitialize();
}

// "Sair" asks the application to end with code 0 (App::exit): the run ends
// with that code and the tray icon leaves the notification area
// (Shell_NotifyIconW with NIM_DELETE, learn.microsoft.com/windows/win32/api/
// shellapi/nf-shellapi-shell_notifyiconw), chosen here from the icon's own
// menu as a user does: a right click, then the third entry.
TEST(BackendExit, SairFromTheTrayMenuEndsTheRunWithCodeZeroAndRemovesTheIcon) {
  const std::string identifier = testing::unique_identifier("app.tavoru.windows.sair");
  ComPtr<webview2::testing::FakeEnvironment> environment =
      ComPtr<webview2::testing::FakeEnvironment>::adopt(new webview2::testing::FakeEnvironment);
  std::vector<DWORD> tray_calls;
  DesktopHooks desktop;
  desktop.tray.notify = [&tray_calls](DWORD message, NOTIFYICONDATAW*) -> BOOL {
    tray_calls.push_back(message);
    return TRUE;
  };
  Backend backend(
      [&] {
        return base::Result<webview2::EnvironmentFactory>(
            [&](const std::wstring&, ICoreWebView2EnvironmentOptions*,
                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
              handler->Invoke(S_OK, environment.get());
              return S_OK;
            });
      },
      std::move(desktop));
  std::thread picker;
  platform::Program program;
  program.identity = {"Tavoru", "0.0.0", identifier};
  program.setup = [&](platform::App& app) {
    platform::TraySettings tray;
    tray.id = "tavoru";
    tray.tooltip = "Tavoru";
    tray.menu = {{"abrir", "Abrir o Tavoru"}, {"widgets", "Mostrar/ocultar widgets"}, {"sair", "Sair"}};
    tray.menu_on_left_click = false;
    tray.on_menu = [&app](const std::string& id) {
      if (id == "sair") app.exit(0);
    };
    if (const auto built = app.build_tray(std::move(tray)); !built) return built;
    app.run_later(std::chrono::milliseconds(10), [] {
      const HWND icon_window = FindWindowW(L"TavoruTrayWindow", nullptr);
      SendMessageW(icon_window, kTrayCallbackMessage, 1, WM_RBUTTONUP);
    });
    picker = std::thread([] {
      for (int i = 0; i < 250; ++i) {
        if (HWND menu = FindWindowW(L"#32768", nullptr); menu != nullptr && IsWindowVisible(menu)) {
          for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
            PostMessageW(menu, WM_KEYDOWN, key, 0);
            PostMessageW(menu, WM_KEYUP, key, 0);
          }
          return;
        }
        Sleep(20);
      }
    });
    app.run_later(std::chrono::seconds(10), [&app] { app.exit(2); });
    return base::Status::success();
  };
  const auto ran = backend.run(std::move(program));
  picker.join();
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran.value(), 0);
  ASSERT_FALSE(tray_calls.empty());
  EXPECT_EQ(tray_calls.front(), static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(tray_calls.back(), static_cast<DWORD>(NIM_DELETE)) << "the icon left the notification area";
}

}  // namespace
}  // namespace tavoru::win32
