// The program's page rules as the engine layer carries them out, on test
// doubles of the SDK's COM interfaces: what the program is asked, with what
// the engine reported, and what the engine is told back.

#include "platform/win32/webview2/web_view_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>

#include "page_rules/downloads.h"
#include "page_rules/external_launch.h"
#include "page_rules/navigation_rules.h"
#include "platform/win32/webview2/script_dialog.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/system/window_text.h"
#include "test_support.h"
#include "webview2/fake_engine.h"
#include "webview2/host_fixture.h"

namespace tavoru::win32::webview2 {
namespace {

using testing::FakeController;
using testing::FakeEnvironment;
using testing::FakeWebView;
using testing::NavigationStart;

constexpr const char* kSecret = "s3gr3d0";

// A dialog message as the wrapper of a frame of `origin` tags it.
std::wstring tagged(const std::string& kind, const std::string& origin, const std::string& message) {
  std::string text(1, '\x1F');
  for (const std::string& part : {std::string(kSecret), kind, origin}) {
    text.append(part);
    text.push_back('\x1F');
  }
  text.append(message);
  return to_wide(text);
}

class PageWatchTest : public testing::HostFixture {
 protected:
  PageWatchTest() : HostFixture(L"Tavoru") {}

  // A host whose view is ready, with the program's handlers the test set.
  FakeWebView& start() {
    ViewSettings settings;
    settings.page = page_;
    settings.on_new_window = on_new_window_;
    settings.dialogs = {kSecret, {"Sair?", "OK", "Cancelar"},
                        [this](HWND owner, const DialogContent& content) -> std::optional<std::wstring> {
                          EXPECT_EQ(owner, parent_);
                          shown_.push_back(content);
                          return answer_;
                        }};
    settings.dialog_origins = {"https://tavoru.com.br"};
    settings.on_page_load = [this](platform::PageLoadOutcome, const std::wstring& uri) { loads_.push_back(uri); };
    return *start_host(std::move(settings)).view.get();
  }

  void settle_dialogs() {
    win32::testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(50));
  }

  platform::PageHandlers page_;
  platform::NewWindowHandler on_new_window_;
  std::vector<DialogContent> shown_;
  std::optional<std::wstring> answer_ = std::wstring();
  std::vector<std::wstring> loads_;
};

TEST_F(PageWatchTest, NavigationsAreAskedWithTheirScopeAndWhoStartedThemAndRefusedOnesAreCancelled) {
  std::vector<platform::NavigationRequest> asked;
  page_.on_navigation = [&](const platform::NavigationRequest& request) {
    asked.push_back(request);
    const bool service = request.url.starts_with("https://tavoru.com.br/");
    return service || request.by_program || request.scope == platform::NavigationScope::AnyFrame
               ? platform::NavigationDecision::Allow
               : platform::NavigationDecision::Refuse;
  };
  auto& view = start();
  host_->navigate("https://tavoru.localhost/index.html");

  struct Case {
    const char* what;
    std::function<ComPtr<testing::FakeNavigation>()> start;
    platform::NavigationScope scope;
    bool gesture;
    bool by_program;
    bool local;
    bool cancelled;
  };
  using platform::NavigationScope;
  // A web page of the window is asked about once its document names its
  // sender; it is cancelled by going back to the page before.
  const auto named_by_document = [&](ComPtr<testing::FakeNavigation> navigation) {
    view.load_new_document(navigation->id);
    view.send(navigation->uri, L"{\"tavoruDocument\":\"\"}");
    if (!view.log.empty() && view.log.back() == L"back") navigation->cancelled = TRUE;
    return navigation;
  };
  const Case cases[] = {
      // The engine counts its API's navigations as the user's; the program's own is marked.
      {"the program's load", [&] { return view.start_navigation(L"https://tavoru.localhost/index.html", true, false, 1); },
       NavigationScope::Page, true, true, true, false},
      {"a service link clicked",
       [&] { return named_by_document(view.start_navigation(L"https://tavoru.com.br/conta", true, false, 2)); },
       NavigationScope::Page, true, false, false, false},
      {"a script sends the page away",
       [&] { return named_by_document(view.start_navigation(L"https://estranho.example/", false, false, 3)); },
       NavigationScope::Page, false, false, false, true},
      {"a dropped file", [&] { return view.start_navigation(L"file:///C:/Users/u/nota.txt", false, false, 4); },
       NavigationScope::Page, false, false, false, true},
      {"the page asks for the local content",
       [&] { return view.start_navigation(L"https://tavoru.localhost/index.html", false, false, 5); },
       NavigationScope::Page, false, false, true, true},
      {"a frame loads", [&] { return view.start_navigation(L"https://parceiro.example/w", false, false, 6, true); },
       NavigationScope::AnyFrame, false, false, false, false},
      {"a clicked link redirects elsewhere",
       [&] {
         view.start_navigation(L"https://tavoru.com.br/sair", true, false, 7);
         return named_by_document(view.start_navigation(L"https://estranho.example/fora", false, true, 7));
       },
       NavigationScope::Page, true, false, false, true},
  };
  for (const auto& c : cases) {
    asked.clear();
    const auto navigation = c.start();
    ASSERT_FALSE(asked.empty()) << c.what;
    const auto& request = asked.back();
    EXPECT_EQ(request.url, to_utf8(navigation->uri)) << c.what;
    EXPECT_EQ(request.scope, c.scope) << c.what;
    EXPECT_EQ(request.gesture.has_value(), c.gesture) << c.what;
    EXPECT_EQ(request.by_program, c.by_program) << c.what;
    EXPECT_EQ(request.local_content, c.local) << c.what;
    EXPECT_EQ(navigation->cancelled, c.cancelled ? TRUE : FALSE) << c.what;
  }
  // What the page showed stays: nothing was navigated for it.
  EXPECT_EQ(std::count_if(view.log.begin(), view.log.end(), [](const std::wstring& entry) {
              return entry.starts_with(L"navigate");
            }),
            1);
  EXPECT_EQ(controller_->external_drop, FALSE) << "a drop from outside never reaches the page";
}

// The program's rules for where a window goes, as guard_pages applies them:
// judged with what the window was sent on so far, noted once let through.
struct NavigationRules {
  page_rules::ServiceErrands errands;
  std::vector<platform::NavigationRequest> asked;
  std::vector<std::string> launched;

  platform::NavigationDecision operator()(const platform::NavigationRequest& request) {
    asked.push_back(request);
    const auto target = page_rules::judge_navigation(request, errands);
    if (target == page_rules::PageTarget::Inside) {
      errands.note(request);
      return platform::NavigationDecision::Allow;
    }
    if (target == page_rules::PageTarget::Outside) launched.push_back(request.url);
    return platform::NavigationDecision::Refuse;
  }
};

// What the page script of a new top document posts first: its
// document.referrer, which the engine sets from the request's Referer (a
// page may shorten it to its origin or leave it out, never make it name
// another). The engine reports a top document's message on the view's
// WebMessageReceived and a frame's on that frame's ("either the
// CoreWebView2.WebMessageReceived event or the CoreWebView2Frame.
// WebMessageReceived event ... depending on if postMessage is called from the
// top level document", learn.microsoft.com/microsoft-edge/webview2/reference/
// javascript/webview, postMessage), each with the sender's own source.
std::wstring sender_report(const std::wstring& referrer) { return L"{\"tavoruDocument\":\"" + referrer + L"\"}"; }

class PageJourneyTest : public PageWatchTest {
 protected:
  // One step of a journey of the window's page.
  struct Step {
    const char* what = "";
    std::wstring url{};
    bool user = false;
    bool redirected = false;  // a server's redirect of the step before
    std::wstring sender{};    // the new document's document.referrer
    bool shown = true;
    bool document = true;  // false: the server redirects it on, no document comes
  };

  FakeWebView& start_journey(const std::wstring& first_page) {
    ShowWindow(parent_, SW_SHOWNA);
    page_.on_navigation = [this](const platform::NavigationRequest& request) { return (*rules_)(request); };
    auto& view = start();
    view.source = first_page;
    return view;
  }

  // The engine's navigation events for `step`, as Microsoft's reference
  // orders them (navigation-events page: NavigationStarting, then for a
  // redirect NavigationStarting again with IsRedirected, ContentLoading
  // before the document's scripts, NavigationCompleted), with the page
  // script's report in between.
  void take(FakeWebView& view, const Step& step) {
    if (!step.redirected) ++id_;
    const std::wstring before = view.source;
    const auto log_before = view.log.size();
    const auto navigation = view.start_navigation({step.url, step.user, step.redirected, id_});
    EXPECT_EQ(navigation->cancelled, FALSE) << step.what << ": the engine goes on until the document tells";
    if (!step.document) return;
    view.load_new_document(id_);
    view.send(step.url, sender_report(step.sender));
    const bool put_back = view.log.size() > log_before && view.log.back() == L"back";
    EXPECT_EQ(put_back, !step.shown) << step.what;
    if (step.shown) {
      view.source = step.url;
      view.complete_navigation(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200, id_);
      EXPECT_EQ(view.visibility_log.back(), L"visible") << step.what;
      return;
    }
    EXPECT_EQ(view.visibility_log.back(), L"hidden") << step.what << ": never shown";
    // The page the engine kept comes back, as the program's own move.
    view.complete_navigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0, id_);
    EXPECT_EQ(view.visibility_log.back(), L"hidden") << step.what << ": never shown";
    const auto back = view.start_navigation({before, false, false, ++id_, false, COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD});
    EXPECT_EQ(back->cancelled, FALSE) << step.what;
    view.load_new_document(id_);
    view.complete_navigation(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200, id_);
    EXPECT_EQ(view.visibility_log.back(), L"visible") << step.what;
  }

  std::shared_ptr<NavigationRules> rules_ = std::make_shared<NavigationRules>();
  UINT64 id_ = 0;
};

// The engine never names who started a navigation: NavigationStarting's
// request headers hold no Referer (WebView2Feedback #4766), so the sender is
// what the new document itself names, before it is shown.
TEST_F(PageJourneyTest, TheServicesSignInByRedirectGoesThroughToTheEnd) {
  auto& view = start_journey(L"https://tavoru.com.br/entrar");
  const Step steps[] = {
      {.what = "the service's page sends the window to the company's sign-in",
       .url = L"https://login.empresa.example/authorize?cliente=tavoru",
       .document = false},
      {.what = "which redirects within its site to its form",
       .url = L"https://login.empresa.example/login",
       .redirected = true,
       .sender = L"https://tavoru.com.br/"},
      {.what = "the form is sent",
       .url = L"https://login.empresa.example/sessao",
       .user = true,
       .sender = L"https://login.empresa.example/"},
      {.what = "it hands over to another identity provider",
       .url = L"https://sso.outro.example/saml",
       .sender = L"https://login.empresa.example/"},
      {.what = "which sends the window back to the service",
       .url = L"https://tavoru.com.br/auth/retorno",
       .sender = L"https://sso.outro.example/"},
  };
  for (const auto& step : steps) take(view, step);
  EXPECT_EQ(rules_->asked.size(), 4u) << "once for each document, never for a redirect on its way";
  EXPECT_EQ(rules_->asked[0].first_url, "https://login.empresa.example/authorize?cliente=tavoru")
      << "where the redirected navigation began";
  EXPECT_TRUE(rules_->launched.empty());
  EXPECT_EQ(view.source, L"https://tavoru.com.br/auth/retorno");
}

// A sign-in pop-up is a view of the program's own, with the window's rules;
// its first document names the service's page that opened it.
TEST_F(PageJourneyTest, TheServicesSignInPopUpGoesOnWithItsOwnStepsToTheEnd) {
  auto& view = start_journey(L"about:blank");
  const Step steps[] = {
      {.what = "the service opens its hand-back on the hosting domain",
       .url = L"https://tavoru-prod.firebaseapp.com/__/auth/handler",
       .document = false},
      {.what = "which redirects to the sign-in page",
       .url = L"https://accounts.google.com/o/oauth2/auth",
       .redirected = true,
       .sender = L"https://tavoru.com.br/"},
      {.what = "the user signs in",
       .url = L"https://accounts.google.com/signin/challenge",
       .user = true,
       .sender = L"https://accounts.google.com/"},
      {.what = "the sign-in page sends it back to the hand-back",
       .url = L"https://tavoru-prod.firebaseapp.com/__/auth/handler?code=1",
       .sender = L"https://accounts.google.com/"},
  };
  for (const auto& step : steps) take(view, step);
  EXPECT_EQ(rules_->asked.size(), 3u);
  EXPECT_EQ(view.source, L"https://tavoru-prod.firebaseapp.com/__/auth/handler?code=1");
}

TEST_F(PageJourneyTest, TheServicesErrandsGoOnButStrangersCannotPutAPageInTheWindow) {
  auto& view = start_journey(L"https://tavoru.com.br/vitrine");
  const Step steps[] = {
      {.what = "the service's page sends the window to pay",
       .url = L"https://pagamento.example/3ds",
       .sender = L"https://tavoru.com.br/"},
      {.what = "the payment's form goes on to the bank by itself",
       .url = L"https://banco.example/confirmar",
       .sender = L"https://pagamento.example/"},
      {.what = "and back to the service", .url = L"https://tavoru.com.br/pedido/1", .sender = L"https://banco.example/"},
      {.what = "a click in a foreign frame sends the window away",
       .url = L"https://golpe.example/premio",
       .user = true,
       .sender = L"https://parceiro.example/quadro",
       .shown = false},
      {.what = "a foreign frame's click to a hosting domain's page",
       .url = L"https://golpe.firebaseapp.com/sessao",
       .user = true,
       .sender = L"https://parceiro.example/",
       .shown = false},
      {.what = "a document that names nobody", .url = L"https://estranho.example/", .shown = false},
      {.what = "a frame of the site itself sends the window there",
       .url = L"https://golpe.example/x",
       .user = true,
       .sender = L"https://golpe.example/",
       .shown = false},
  };
  for (const auto& step : steps) take(view, step);
  EXPECT_EQ(rules_->launched, (std::vector<std::string>{"https://golpe.example/premio",
                                                        "https://golpe.firebaseapp.com/sessao",
                                                        "https://golpe.example/x"}))
      << "what the user clicked goes to the browser instead";
  EXPECT_EQ(view.source, L"https://tavoru.com.br/pedido/1");
}

TEST_F(PageJourneyTest, OnlyTheFirstWordOfTheTopDocumentNamesItsSender) {
  auto& view = start_journey(L"https://tavoru.com.br/vitrine");
  const auto navigation = view.start_navigation({L"https://golpe.example/", true, false, 1});
  view.load_new_document(1);
  const auto frame = view.add_frame();
  frame->send(L"https://tavoru.com.br/quadro", sender_report(L"https://tavoru.com.br/"));
  EXPECT_TRUE(rules_->asked.empty()) << "a frame does not speak for the top document";
  view.send(L"https://tavoru.com.br/vitrine", sender_report(L"https://tavoru.com.br/"));
  EXPECT_TRUE(rules_->asked.empty()) << "a word still on its way from the document before";
  view.send(L"https://golpe.example/", sender_report(L"https://parceiro.example/"));
  view.send(L"https://golpe.example/", sender_report(L"https://tavoru.com.br/"));
  ASSERT_EQ(rules_->asked.size(), 1u) << "the page's own scripts come after the page script's word";
  EXPECT_EQ(rules_->asked[0].referrer, "https://parceiro.example/");
  EXPECT_EQ(view.log.back(), L"back");
  EXPECT_EQ(navigation->cancelled, FALSE);
}

// A document that never names its sender (one the page script does not run
// in) is judged as sent by nobody once it has loaded; one whose load fails is
// the load listener's.
TEST_F(PageJourneyTest, ADocumentThatNeverNamesItsSenderIsJudgedAsSentByNobody) {
  auto& view = start_journey(L"https://tavoru.com.br/vitrine");
  view.start_navigation({L"https://estranho.example/doc.pdf", false, false, 1});
  view.load_new_document(1);
  view.complete_navigation(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200, 1);
  ASSERT_EQ(rules_->asked.size(), 1u);
  EXPECT_EQ(rules_->asked[0].referrer, "");
  EXPECT_EQ(view.log.back(), L"back");
  EXPECT_EQ(view.visibility_log.back(), L"hidden");

  view.start_navigation({L"https://inalcancavel.example/", false, false, 3});
  view.complete_navigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0, 3);
  EXPECT_EQ(rules_->asked.size(), 1u);
}

// A move through the history: NavigationStarting's NavigationKind says
// BACK_OR_FORWARD (ICoreWebView2NavigationStartingEventArgs3) and nothing of
// who asked; IsUserInitiated is false for it whoever did (WebView2Feedback
// #402). The top document's page script says so first and waits until the
// program has heard it.
TEST_F(PageJourneyTest, OnlyTheTopDocumentMovesTheWindowThroughItsHistory) {
  auto& view = start_journey(L"https://tavoru.com.br/pedido/1");
  const auto frame = view.add_frame();
  struct Case {
    const char* what;
    std::function<void()> ask;
    bool allowed;
  };
  const Case cases[] = {
      {"a foreign frame's history.back()", [] {}, false},
      {"a foreign frame says it is the top document",
       [&] { frame->send(L"https://parceiro.example/quadro", L"{\"tavoruHistory\":1}"); }, false},
      {"the service's page", [&] { view.send(L"https://tavoru.com.br/pedido/1", L"{\"tavoruHistory\":2}"); }, true},
      {"a word counts once", [] {}, false},
  };
  UINT64 id = 10;
  for (const auto& c : cases) {
    rules_->asked.clear();
    view.posted.clear();
    c.ask();
    const auto move = view.start_navigation(
        NavigationStart{L"https://tavoru.com.br/vitrine", false, false, ++id, false, COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD});
    ASSERT_EQ(rules_->asked.size(), 1u) << c.what << ": asked before it goes";
    EXPECT_TRUE(rules_->asked[0].history_move) << c.what;
    EXPECT_EQ(move->cancelled, c.allowed ? FALSE : TRUE) << c.what;
  }
  view.send(L"https://tavoru.com.br/pedido/1", L"{\"tavoruHistory\":7}");
  EXPECT_EQ(view.posted, (std::vector<std::wstring>{L"{\"tavoruHistoryHeard\":7}"})) << "the page's move goes on";
}

// WebView2Feedback #3255: while a script the program runs with ExecuteScript
// is running, what the page does reads as the user's.
TEST_F(PageJourneyTest, WhatThePageDoesWhileTheProgramsScriptRunsIsNoGesture) {
  std::vector<platform::UserGesture> window_gestures;
  on_new_window_ = [&](const platform::NewWindowRequest& request) {
    window_gestures.push_back(request.gesture);
    return platform::NewWindowDecision::Deny;
  };
  auto& view = start_journey(L"https://estranho.example/");
  view.hold_scripts = true;
  host_->eval("window.dispatchEvent(new Event('tavoru'))");
  const auto mail = view.start_navigation({L"mailto:golpe@example.com", false, false, 1});
  ASSERT_EQ(rules_->asked.size(), 1u);
  EXPECT_FALSE(rules_->asked[0].gesture);
  EXPECT_TRUE(rules_->launched.empty());
  EXPECT_EQ(mail->cancelled, TRUE);
  const auto popup = ComPtr<testing::FakeNewWindowRequest>::adopt(
      new testing::FakeNewWindowRequest(L"https://golpe.example/", L"https://estranho.example/"));
  view.ask_new_window(*popup.get(), false);
  view.finish_scripts();
  view.start_navigation({L"mailto:contato@tavoru.com.br", true, false, 2});
  EXPECT_TRUE(rules_->asked.back().gesture) << "the user's own click afterwards";
  view.ask_new_window(*popup.get(), true);
  ASSERT_EQ(window_gestures.size(), 2u);
  EXPECT_FALSE(window_gestures[0]) << "a pop-up asked for while the script ran";
  EXPECT_TRUE(window_gestures[1]);
}

TEST_F(PageWatchTest, TheProgramsLoadEndsWhenThePageCommits) {
  std::vector<bool> by_program;
  page_.on_navigation = [&](const platform::NavigationRequest& request) {
    by_program.push_back(request.by_program);
    return platform::NavigationDecision::Allow;
  };
  auto& view = start();
  host_->navigate("https://tavoru.com.br");
  view.start_navigation(L"https://tavoru.com.br/", true, false, 1);
  view.load_new_document(1);
  view.start_navigation(L"https://tavoru.com.br/", true, false, 2);
  view.load_new_document(2);
  view.send(L"https://tavoru.com.br/", sender_report(L"https://tavoru.com.br/"));
  EXPECT_EQ(by_program, (std::vector<bool>{true, false}));
}

// The program's page in place of one whose load failed (or of one given up)
// is shown from a string: "The origin of the new page is about:blank"
// (ICoreWebView2::NavigateToString, learn.microsoft.com/microsoft-edge/webview2/
// reference/win32/icorewebview2). Its button's location.reload() is a
// navigation of kind COREWEBVIEW2_NAVIGATION_KIND_RELOAD of that address
// (ICoreWebView2NavigationStartingEventArgs3), made by the page's script and
// so not "user initiated" (ICoreWebView2NavigationStartingEventArgs::
// get_IsUserInitiated: "as opposed to programmatic navigation by page
// script"); the double gives no gesture. Reloaded as it is, it would come
// back empty; what it stands in for is loaded instead, as the program lets.
TEST_F(PageWatchTest, AReloadOfTheProgramsStandInLoadsThePageItStandsInFor) {
  NavigationRules rules;
  page_.on_navigation = std::ref(rules);
  auto& view = start();
  host_->navigate("https://tavoru.com.br/conta");
  view.start_navigation(L"https://tavoru.com.br/conta", false, false, 1);
  view.source = L"https://tavoru.com.br/conta";
  view.complete_navigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0, 1);
  ASSERT_EQ(loads_, std::vector<std::wstring>{L"https://tavoru.com.br/conta"});

  host_->show_html("<button onclick=\"location.reload()\">Tentar novamente</button>");
  ASSERT_EQ(view.log.back(), L"string");
  view.start_navigation(L"about:blank", false, false, 2);
  view.change_source(L"about:blank");
  view.complete_navigation(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200, 2);
  rules.asked.clear();

  const auto reload = view.start_navigation(
      NavigationStart{L"about:blank", false, false, 3, false, COREWEBVIEW2_NAVIGATION_KIND_RELOAD});
  EXPECT_EQ(reload->cancelled, TRUE) << "an empty page would come back";
  EXPECT_EQ(view.log.back(), L"navigate https://tavoru.com.br/conta");
  ASSERT_EQ(rules.asked.size(), 1u);
  EXPECT_EQ(rules.asked[0].url, "https://tavoru.com.br/conta");
  EXPECT_FALSE(rules.asked[0].by_program) << "asked as the page's own step";
  view.start_navigation(L"https://tavoru.com.br/conta", false, false, 4);
  ASSERT_EQ(rules.asked.size(), 2u);
  EXPECT_TRUE(rules.asked[1].by_program);

  // Once the page is back, a reload of it is the page's own again.
  view.change_source(L"https://tavoru.com.br/conta");
  const auto size = view.log.size();
  const auto again = view.start_navigation(
      NavigationStart{L"https://tavoru.com.br/conta", false, false, 5, false, COREWEBVIEW2_NAVIGATION_KIND_RELOAD});
  EXPECT_EQ(again->cancelled, FALSE);
  EXPECT_EQ(view.log.size(), size + 1) << "only the engine's request";
}

TEST_F(PageWatchTest, WindowsWithoutRulesKeepTheEnginesDefaults) {
  auto& view = start();
  EXPECT_FALSE(view.on_navigation);
  EXPECT_FALSE(view.on_dialog);
  EXPECT_FALSE(view.on_download);
  EXPECT_EQ(view.on_process_failed.size(), 1u) << "only the host's own, which mends the engine's end";
  EXPECT_EQ(view.settings->default_dialogs, TRUE);
  EXPECT_FALSE(controller_->external_drop);
  EXPECT_EQ(to_utf8(view.document_scripts.at(0)).find(kSecret), std::string::npos);
}

TEST_F(PageWatchTest, DialogsAreAskedWithTheOriginTheirTagCarriesAndOnlyAllowedOnesAreShown) {
  std::vector<platform::DialogRequest> asked;
  page_.on_dialog = [&](const platform::DialogRequest& request) {
    asked.push_back(request);
    return request.frame_origin == "https://tavoru.com.br" || request.kind == platform::DialogKind::LeavePage
               ? platform::DialogDecision::Show
               : platform::DialogDecision::Dismiss;
  };
  auto& view = start();
  EXPECT_EQ(view.settings->default_dialogs, FALSE) << "the engine draws none itself";
  const std::string script = to_utf8(view.document_scripts.at(0));
  EXPECT_NE(script.find(kSecret), std::string::npos) << "the wrappers are in the page script";
  EXPECT_NE(script.find("'https://tavoru.com.br'"), std::string::npos);

  struct Case {
    const char* what;
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
    std::wstring message;
    platform::DialogKind asked_kind;
    std::string origin;
    std::optional<std::wstring> shown_text;  // nothing: answered at once, never shown
    int accepted;
  };
  const Case cases[] = {
      {"a service frame's alert", COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, tagged("a", "https://tavoru.com.br", "Salvo"),
       platform::DialogKind::Alert, "https://tavoru.com.br", L"Salvo", 1},
      {"a foreign frame's alert", COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, L"ganhou um prêmio",
       platform::DialogKind::Alert, "", std::nullopt, 0},
      {"a forged tag", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM,
       to_wide("\x1F" "adivinhado\x1F" "c\x1F" "https://tavoru.com.br\x1F" "Apagar?"), platform::DialogKind::Confirm, "",
       std::nullopt, 0},
      {"a foreign frame's print()", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, tagged("print", "https://outro.example", ""),
       platform::DialogKind::Print, "https://outro.example", std::nullopt, 0},
      {"a service frame's print()", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, tagged("print", "https://tavoru.com.br", ""),
       platform::DialogKind::Print, "https://tavoru.com.br", std::nullopt, 1},
      {"a leave prompt", COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, L"", platform::DialogKind::LeavePage, "", L"Sair?",
       1},
  };
  for (const auto& c : cases) {
    asked.clear();
    shown_.clear();
    const auto dialog = view.open_dialog(c.kind, c.message);
    settle_dialogs();
    ASSERT_EQ(asked.size(), 1u) << c.what;
    EXPECT_EQ(asked[0].kind, c.asked_kind) << c.what;
    EXPECT_EQ(asked[0].frame_origin, c.origin) << c.what;
    EXPECT_FALSE(asked[0].window_visible) << c.what;
    if (c.shown_text) {
      ASSERT_EQ(shown_.size(), 1u) << c.what;
      EXPECT_EQ(shown_[0].text, *c.shown_text) << c.what;
      EXPECT_EQ(shown_[0].title, L"Tavoru") << c.what;
      ASSERT_TRUE(dialog->deferral) << c.what << ": the page waits for the answer";
      EXPECT_EQ(dialog->deferral->completed, 1) << c.what;
    } else {
      EXPECT_TRUE(shown_.empty()) << c.what;
      EXPECT_FALSE(dialog->deferral) << c.what << ": answered at once";
    }
    EXPECT_EQ(dialog->accepted, c.accepted) << c.what;
  }
}

TEST_F(PageWatchTest, AShownPromptAnswersWithWhatWasTypedAndACancelledOneWithNothing) {
  page_.on_dialog = [](const platform::DialogRequest&) { return platform::DialogDecision::Show; };
  auto& view = start();
  answer_ = L"Maria";
  const auto typed = view.open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT,
                                      tagged("p", "https://tavoru.com.br", "Seu nome?"), L"anônimo");
  settle_dialogs();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].style, DialogStyle::Prompt);
  EXPECT_EQ(shown_[0].default_text, L"anônimo");
  EXPECT_EQ(shown_[0].accept, L"OK");
  EXPECT_EQ(shown_[0].cancel, L"Cancelar");
  EXPECT_EQ(typed->result_text, L"Maria");
  EXPECT_EQ(typed->accepted, 1);

  answer_ = std::nullopt;
  const auto cancelled =
      view.open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, tagged("c", "https://tavoru.com.br", "Apagar?"));
  settle_dialogs();
  EXPECT_EQ(cancelled->accepted, 0);
  ASSERT_TRUE(cancelled->deferral);
  EXPECT_EQ(cancelled->deferral->completed, 1);
}

TEST_F(PageWatchTest, ALeavePromptKnowsWhenTheProgramItselfIsNavigating) {
  std::vector<bool> program_navigation;
  page_.on_dialog = [&](const platform::DialogRequest& request) {
    program_navigation.push_back(request.program_navigation);
    return request.program_navigation ? platform::DialogDecision::Dismiss : platform::DialogDecision::Show;
  };
  auto& view = start();
  host_->navigate("https://tavoru.com.br/inicio");
  const auto during = view.open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, L"");
  EXPECT_EQ(during->accepted, 1) << "dismissed: the page goes";
  view.load_new_document();
  view.open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, L"");
  settle_dialogs();
  EXPECT_EQ(program_navigation, (std::vector<bool>{true, false}));
}

TEST_F(PageWatchTest, ADownloadIsSavedToTheProgramsFileAndItsOutcomeReportedOnce) {
  std::vector<platform::DownloadRequest> asked;
  std::vector<platform::DownloadOutcome> finished;
  page_.on_navigation = [](const platform::NavigationRequest&) { return platform::NavigationDecision::Allow; };
  page_.on_download = [&](const platform::DownloadRequest& request) -> std::optional<platform::DownloadPlan> {
    asked.push_back(request);
    if (!request.gesture) return std::nullopt;
    return platform::DownloadPlan{L"C:\\Users\\u\\Downloads\\relatório (1).pdf", false};
  };
  page_.on_download_finished = [&](const platform::DownloadOutcome& outcome) { finished.push_back(outcome); };
  auto& view = start();

  view.start_navigation(L"https://tavoru.com.br/relatorio", true, false, 1);
  const auto saved = view.start_download(L"https://tavoru.com.br/relatorio", L"C:\\Users\\u\\Downloads\\relatório.pdf");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].url, "https://tavoru.com.br/relatorio");
  EXPECT_EQ(asked[0].suggested_name, "relatório.pdf");
  EXPECT_TRUE(asked[0].gesture) << "the click that started the navigation";
  EXPECT_EQ(saved->result_path, L"C:\\Users\\u\\Downloads\\relatório (1).pdf");
  EXPECT_EQ(saved->handled, TRUE) << "no download window of the engine's";
  EXPECT_EQ(saved->cancelled, FALSE);
  EXPECT_TRUE(finished.empty());
  saved->operation->end(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
  saved->operation->end(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].destination, std::filesystem::path(L"C:\\Users\\u\\Downloads\\relatório (1).pdf"));
  EXPECT_TRUE(finished[0].saved);

  const auto broken = view.start_download(L"https://tavoru.com.br/relatorio", L"C:\\x\\r.pdf");
  broken->operation->end(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED);
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_FALSE(finished[1].saved);

  const auto refused = view.start_download(L"https://estranho.example/virus.exe", L"C:\\x\\virus.exe");
  EXPECT_EQ(refused->cancelled, TRUE);
  EXPECT_EQ(refused->result_path, L"C:\\x\\virus.exe") << "nowhere of the program's";
  refused->operation->end(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED);
  EXPECT_EQ(finished.size(), 2u) << "a refused download is not reported";
}

// The operation reports the bytes written as they grow and is stopped with
// Cancel, after which the engine reports it interrupted
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2downloadoperation);
// a new document's content loading (ContentLoading) is the page left. The
// tracker reports the state change missing in some runs (WebView2Feedback
// #2180, #4435, #5638): what is checked here is the Cancel asked for, not an
// end report after it.
TEST_F(PageWatchTest, ADownloadIsCancelledAsTheProgramSaysWhenItGrowsOrItsPageIsLeft) {
  std::vector<platform::DownloadRequest> asked;
  std::vector<platform::DownloadOutcome> finished;
  std::vector<std::uint64_t> reported;
  page_.on_navigation = [](const platform::NavigationRequest&) { return platform::NavigationDecision::Allow; };
  page_.on_download = [&](const platform::DownloadRequest& request) -> std::optional<platform::DownloadPlan> {
    asked.push_back(request);
    return platform::DownloadPlan{L"C:\\x\\" + std::to_wstring(asked.size()) + L".bin", asked.size() == 2};
  };
  page_.on_download_progress = [&](const platform::DownloadProgress& progress) {
    reported.push_back(progress.received_bytes);
    return progress.received_bytes > 100 ? platform::DownloadProgressDecision::Cancel
                                         : platform::DownloadProgressDecision::Continue;
  };
  page_.on_download_finished = [&](const platform::DownloadOutcome& outcome) { finished.push_back(outcome); };
  auto& view = start();

  const auto growing = view.start_download(L"https://tavoru.com.br/a", L"C:\\x\\a.bin");
  growing->operation->receive(50);
  EXPECT_FALSE(growing->operation->cancel_asked);
  growing->operation->receive(500);
  EXPECT_TRUE(growing->operation->cancel_asked);
  EXPECT_EQ(reported, (std::vector<std::uint64_t>{50, 500}));

  const auto tied = view.start_download(L"https://parceiro.example/b", L"C:\\x\\b.bin");
  const auto free = view.start_download(L"https://tavoru.com.br/c", L"C:\\x\\c.bin");
  view.on_loading->Invoke(&view, nullptr);
  EXPECT_TRUE(tied->operation->cancel_asked);
  EXPECT_FALSE(free->operation->cancel_asked);
  tied->operation->end(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_FALSE(finished[0].saved);
  EXPECT_TRUE(finished[0].page_left);

  // The program's own cancel (a notice's button), once the download is under way.
  ASSERT_TRUE(asked[2].cancel);
  asked[2].cancel();
  EXPECT_TRUE(free->operation->cancel_asked);
}

// DownloadStarting names neither the gesture nor the document behind a
// download (ICoreWebView2DownloadStartingEventArgs, ICoreWebView2DownloadOperation:
// learn.microsoft.com/microsoft-edge/webview2/reference/win32/
// icorewebview2downloadstartingeventargs), and a download link's click
// raises no navigation. The page script of the document whose link was
// clicked says so, over the channel the engine names that document on; a
// blob names its own origin. The program's rule then tells the service's own
// downloads from a stranger's.
TEST_F(PageWatchTest, TheServicesDownloadsAreSavedAndAForeignFramesFloodIsRefused) {
  std::vector<platform::DownloadRequest> asked;
  page_rules::GestureLimit clicks;
  page_.on_navigation = [](const platform::NavigationRequest&) { return platform::NavigationDecision::Allow; };
  page_.on_download = [&](const platform::DownloadRequest& request) -> std::optional<platform::DownloadPlan> {
    asked.push_back(request);
    if (!page_rules::started_by_service(request) && !clicks.admit(request.gesture)) return std::nullopt;
    return platform::DownloadPlan{L"C:\\Users\\u\\Downloads\\x.pdf", false};
  };
  auto& view = start();
  const auto frame = view.add_frame();
  const auto clicked = [](const std::wstring& url) { return L"{\"tavoruDownload\":\"" + url + L"\"}"; };

  view.send(L"https://tavoru.com.br/relatorios", clicked(L"https://tavoru.com.br/baixar/relatorio.pdf"));
  EXPECT_EQ(view.start_download(L"https://tavoru.com.br/baixar/relatorio.pdf", L"C:\\x\\relatorio.pdf")->cancelled,
            FALSE)
      << "the service's <a download>";
  EXPECT_EQ(asked.back().referrer, "https://tavoru.com.br/relatorios");
  EXPECT_EQ(view.start_download(L"blob:https://tavoru.com.br/5c7f-41", L"C:\\x\\planilha.csv")->cancelled, FALSE)
      << "the service's script-made blob";

  int cancelled = 0;
  for (int n = 0; n < 100; ++n) {
    const std::wstring address = L"https://tavoru.com.br/baixar/x.pdf?n=" + std::to_wstring(n);
    frame->send(L"https://parceiro.example/quadro", clicked(address));
    view.start_navigation({address, false, false, 100u + n, true});
    cancelled += view.start_download(address, L"C:\\x\\x.pdf")->cancelled == TRUE ? 1 : 0;
    const auto blob = view.start_download(L"blob:https://parceiro.example/" + std::to_wstring(n), L"C:\\x\\y");
    cancelled += blob->cancelled == TRUE ? 1 : 0;
  }
  EXPECT_EQ(cancelled, 200) << "a stranger's frame, without a click";
  EXPECT_EQ(asked[2].referrer, "https://parceiro.example/quadro");
  EXPECT_FALSE(asked[2].gesture);

  // A click report counts for its own download once.
  view.send(L"https://tavoru.com.br/relatorios", clicked(L"https://tavoru.com.br/baixar/mensal.pdf"));
  view.start_download(L"https://tavoru.com.br/baixar/mensal.pdf", L"C:\\x\\mensal.pdf");
  EXPECT_EQ(view.start_download(L"https://tavoru.com.br/baixar/mensal.pdf", L"C:\\x\\mensal.pdf")->cancelled, TRUE);
}

TEST_F(PageWatchTest, WhenThePagesProcessDiesThePageIsReloadedAsTheProgramSays) {
  int asked = 0;
  auto decision = platform::PageGoneDecision::Reload;
  std::vector<bool> by_program;
  page_.on_page_gone = [&] {
    ++asked;
    return decision;
  };
  page_.on_navigation = [&](const platform::NavigationRequest& request) {
    by_program.push_back(request.by_program);
    return platform::NavigationDecision::Allow;
  };
  auto& view = start();
  view.source = L"https://tavoru.com.br/mesa";

  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED);
  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED);
  EXPECT_EQ(asked, 0) << "the page itself is still there";

  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  EXPECT_EQ(asked, 1);
  ASSERT_FALSE(view.log.empty());
  EXPECT_EQ(view.log.back(), L"reload");
  view.start_navigation(L"https://tavoru.com.br/mesa", false, false, 9);
  EXPECT_EQ(by_program, std::vector<bool>{true}) << "the reload is the program's own";

  decision = platform::PageGoneDecision::GiveUp;
  const auto before = view.log.size();
  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(view.log.size(), before);
}

// A page process that outgrows its memory ends as out of memory
// (COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY, WebView2 Win32 reference,
// ICoreWebView2ProcessFailedEventArgs2::get_Reason). The main frame's process
// takes the page with it, which "a new render process" shows as an error page
// until reloaded (COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED); a
// frame's own process leaves the top-level document as it was
// (..._FRAME_RENDER_PROCESS_EXITED). A page process the backend ended for
// its size is reported as terminated (..._REASON_TERMINATED, "for example,
// from Task Manager") and comes back the same way.
TEST_F(PageWatchTest, APageProcessEndedForItsMemoryIsReloadedWhileTheProgramsLimitAdmitsIt) {
  int admitted = 2;
  int asked = 0;
  page_.on_page_gone = [&] {
    ++asked;
    return admitted-- > 0 ? platform::PageGoneDecision::Reload : platform::PageGoneDecision::GiveUp;
  };
  auto& view = start();
  view.source = L"https://tavoru.com.br/mesa";
  const auto reloads = [&] { return std::count(view.log.begin(), view.log.end(), L"reload"); };

  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY);
  EXPECT_EQ(asked, 0) << "only a foreign frame was ended; the page keeps running";

  for (const auto reason : {COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY,
                            COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED,
                            COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY}) {
    view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, reason);
    view.on_loading->Invoke(&view, nullptr);  // the reloaded page commits, and grows again
  }
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(reloads(), 2) << "the third time the program's limit gave the page up";
}

// COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2processfailedeventargs):
// raised for the main frame's render process, and again every few seconds
// until the process answers or the view leaves the page.
TEST_F(PageWatchTest, APageThatStopsAnsweringIsReloadedOnceForEachStallAsTheProgramSays) {
  int asked = 0;
  auto decision = platform::PageGoneDecision::Reload;
  page_.on_page_gone = [&] {
    ++asked;
    return decision;
  };
  auto& view = start();
  view.source = L"https://tavoru.com.br/mesa";
  const auto reloads = [&] { return std::count(view.log.begin(), view.log.end(), L"reload"); };

  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  EXPECT_EQ(asked, 1) << "the same stall, reported again";
  EXPECT_EQ(reloads(), 1);

  view.on_loading->Invoke(&view, nullptr);  // the reloaded page commits, then stalls too
  decision = platform::PageGoneDecision::GiveUp;
  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  view.fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  EXPECT_EQ(asked, 2) << "a stall the program gave up is not asked about at every report";
  EXPECT_EQ(reloads(), 1);
}

// The prompt the backend draws itself, as a user sees and answers it.
TEST(ScriptDialog, APromptShowsTheTextTheDefaultAndTheProgramsButtonsAndReturnsWhatWasTyped) {
  DialogContent content;
  content.style = DialogStyle::Prompt;
  content.title = L"Tavoru - pergunta";
  content.text = L"Como devemos chamar você?";
  content.default_text = L"visitante";
  content.accept = L"OK";
  content.cancel = L"Cancelar";
  auto answered = std::async(std::launch::async, [&] { return present_dialog(nullptr, content); });
  // Up once its controls are: the dialog shows itself after they are made.
  HWND dialog = nullptr;
  HWND entry = nullptr;
  win32::testing::pump_messages_until(
      [&] {
        dialog = FindWindowW(L"#32770", content.title.c_str());
        entry = dialog ? FindWindowExW(dialog, nullptr, L"Edit", nullptr) : nullptr;
        return entry && IsWindowVisible(dialog);
      },
      std::chrono::seconds(10));
  if (!entry && dialog) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(win32::window_text(GetDlgItem(dialog, IDCANCEL)), L"Cancelar");
  EXPECT_EQ(win32::window_text(GetDlgItem(dialog, IDOK)), L"OK");
  EXPECT_EQ(win32::window_text(entry), L"visitante");
  EXPECT_TRUE(FindWindowExW(dialog, nullptr, L"Static", content.text.c_str()));
  SendMessageW(entry, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Ana"));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_EQ(answered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(answered.get(), L"Ana");
}

}  // namespace
}  // namespace tavoru::win32::webview2
