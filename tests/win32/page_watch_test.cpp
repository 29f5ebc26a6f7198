// The program's page rules as the engine layer carries them out, on test
// doubles of the SDK's COM interfaces: what the program is asked, with what
// the engine reported, and what the engine is told back.

#include "platform/win32/webview2/web_view_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "main_window/downloads.h"
#include "main_window/navigation_rules.h"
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
  const Case cases[] = {
      // The engine counts its API's navigations as the user's; the program's own is marked.
      {"the program's load", [&] { return view.start_navigation(L"https://tavoru.localhost/index.html", true, false, 1); },
       NavigationScope::Page, true, true, true, false},
      {"a service link clicked", [&] { return view.start_navigation(L"https://tavoru.com.br/conta", true, false, 2); },
       NavigationScope::Page, true, false, false, false},
      {"a script sends the page away", [&] { return view.start_navigation(L"https://estranho.example/", false, false, 3); },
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
         return view.start_navigation(L"https://estranho.example/fora", false, true, 7);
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

// The program's rules, as guard_pages applies them, on what the engine
// reports: who sent the window somewhere by the request's Referer, which the
// engine shows in NavigationStarting's RequestHeaders (read only there:
// learn.microsoft.com/microsoft-edge/webview2/reference/win32/
// icorewebview2navigationstartingeventargs, get_RequestHeaders), and the
// page the window shows until then (get_Source, "the URI of the current top
// level document"). The reference also says navigations to about: addresses
// are cancellable.
TEST_F(PageWatchTest, APopUpHostsPageOrABlankPageBecomesThePageOnlyWhenTheServiceSentTheWindow) {
  // The service sent the window to its own hand-back on the hosting domain,
  // which handed it to the sign-in page.
  main_window::ServiceErrands errands;
  platform::NavigationRequest handed_on;
  handed_on.url = "https://accounts.google.com/signin";
  handed_on.referrer = "https://tavoru.com.br/";
  handed_on.first_url = "https://tavoru-prod.firebaseapp.com/__/auth/handler";
  errands.note(handed_on);
  std::vector<platform::NavigationRequest> asked;
  page_.on_navigation = [&](const platform::NavigationRequest& request) {
    asked.push_back(request);
    return main_window::judge_navigation(request, errands) == main_window::PageTarget::Inside
               ? platform::NavigationDecision::Allow
               : platform::NavigationDecision::Refuse;
  };
  auto& view = start();
  using testing::NavigationStart;
  const std::wstring service = L"https://tavoru.com.br/vitrine";
  const std::wstring sign_in = L"https://accounts.google.com/signin";
  struct Case {
    const char* what;
    std::wstring shown;
    std::vector<NavigationStart> starts;  // the last is the one checked
    std::string referrer;
    bool cancelled;
  };
  const Case cases[] = {
      {"the service's page sends the window to sign in", service,
       {{L"https://accounts.google.com/o/oauth2", false, false, 1, false, service}}, "https://tavoru.com.br/vitrine",
       false},
      {"only its origin, as a page's policy may shorten it", service,
       {{L"https://accounts.google.com/o/oauth2", false, false, 2, false, L"https://tavoru.com.br/"}},
       "https://tavoru.com.br/", false},
      {"the sign-in page shown hands back through its redirect", sign_in,
       {{L"https://tavoru-prod.firebaseapp.com/__/auth", false, false, 3, false, L"https://accounts.google.com/"}},
       "https://accounts.google.com/", false},
      {"a redirect keeps who started it", service,
       {{L"https://tavoru.com.br/entrar", false, false, 4, false, service},
        {L"https://accounts.google.com/o/oauth2", false, true, 4, false, std::nullopt}},
       "https://tavoru.com.br/vitrine", false},
      {"a click in a frame of a pop-up host", service,
       {{L"https://golpe.firebaseapp.com/sessao", true, false, 5, false, L"https://golpe.firebaseapp.com/quadro"}},
       "https://golpe.firebaseapp.com/quadro", true},
      {"a redirect a stranger's frame started", service,
       {{L"https://parceiro.example/ir", true, false, 6, false, L"https://parceiro.example/quadro"},
        {L"https://golpe.firebaseapp.com/sessao", false, true, 6, false, L"https://parceiro.example/quadro"}},
       "https://parceiro.example/quadro", true},
      {"a sign-in pop-up moves its opener", service,
       {{L"https://golpe.firebaseapp.com/sessao", false, false, 7, false, L"https://accounts.google.com/popup"}},
       "https://accounts.google.com/popup", true},
      {"nobody named", service, {{L"https://accounts.google.com/o/oauth2", false, false, 8, false, std::nullopt}}, "",
       true},
      {"a blank page by a click in a frame", service,
       {{L"about:blank", true, false, 9, false, L"https://parceiro.example/quadro"}}, "https://parceiro.example/quadro",
       true},
      {"a blank page by a sign-in pop-up", service, {{L"about:blank", false, false, 10, false, std::nullopt}}, "",
       true},
      {"the service's own page to a data: document", service,
       {{L"data:text/html,<h1>x</h1>", true, false, 11, false, service}}, "https://tavoru.com.br/vitrine", true},
      {"a blob: document", service, {{L"blob:https://tavoru.com.br/5c7f", true, false, 12, false, service}},
       "https://tavoru.com.br/vitrine", true},
      {"a frame's own navigation", service,
       {{L"https://parceiro.example/quadro2", false, false, 13, true, L"https://parceiro.example/quadro"}},
       "https://parceiro.example/quadro", false},
  };
  for (const auto& c : cases) {
    asked.clear();
    view.source = c.shown;
    ComPtr<testing::FakeNavigation> navigation;
    for (const auto& start : c.starts) navigation = view.start_navigation(start);
    ASSERT_EQ(asked.size(), c.starts.size()) << c.what;
    EXPECT_EQ(asked.back().referrer, c.referrer) << c.what;
    EXPECT_EQ(asked.back().shown_page, to_utf8(c.shown)) << c.what;
    EXPECT_EQ(navigation->cancelled, c.cancelled ? TRUE : FALSE) << c.what;
  }
  // Header names match in any case.
  asked.clear();
  view.source = service;
  auto lower = ComPtr<testing::FakeNavigation>::adopt(
      new testing::FakeNavigation(L"https://accounts.google.com/o/oauth2", false, false, 14));
  lower->headers->headers.emplace_back(L"referer", L"https://tavoru.com.br/conta");
  view.on_navigation->Invoke(&view, lower.get());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].referrer, "https://tavoru.com.br/conta");
  EXPECT_EQ(lower->cancelled, FALSE);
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
  view.load_new_document();
  view.start_navigation(L"https://tavoru.com.br/", true, false, 2);
  EXPECT_EQ(by_program, (std::vector<bool>{true, false}));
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
  page_.on_download = [&](const platform::DownloadRequest& request) -> std::optional<std::filesystem::path> {
    asked.push_back(request);
    if (!request.gesture) return std::nullopt;
    return std::filesystem::path(L"C:\\Users\\u\\Downloads\\relatório (1).pdf");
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

// DownloadStarting names neither the gesture nor the document behind a
// download (ICoreWebView2DownloadStartingEventArgs, ICoreWebView2DownloadOperation:
// learn.microsoft.com/microsoft-edge/webview2/reference/win32/
// icorewebview2downloadstartingeventargs); the navigation that became it,
// of the page or of a frame (FrameNavigationStarting), did. The program's
// rule then tells the service's own downloads from a stranger's.
TEST_F(PageWatchTest, HiddenFramesOfAStrangersCannotDownloadTheServicesFiles) {
  std::vector<platform::DownloadRequest> asked;
  page_.on_navigation = [](const platform::NavigationRequest&) { return platform::NavigationDecision::Allow; };
  page_.on_download = [&](const platform::DownloadRequest& request) -> std::optional<std::filesystem::path> {
    asked.push_back(request);
    if (!main_window::started_by_service(request)) return std::nullopt;
    return std::filesystem::path(L"C:\\Users\\u\\Downloads\\x.pdf");
  };
  auto& view = start();
  using testing::NavigationStart;
  int cancelled = 0;
  for (int frame = 0; frame < 100; ++frame) {
    const std::wstring address = L"https://tavoru.com.br/baixar/x.pdf?n=" + std::to_wstring(frame);
    view.start_navigation(NavigationStart{address, false, false, 100u + frame, true, L"https://parceiro.example/quadro"});
    cancelled += view.start_download(address, L"C:\\x\\x.pdf")->cancelled == TRUE ? 1 : 0;
  }
  EXPECT_EQ(cancelled, 100);
  ASSERT_EQ(asked.size(), 100u);
  EXPECT_EQ(asked[0].referrer, "https://parceiro.example/quadro");
  EXPECT_FALSE(asked[0].gesture);
  // The service's own page starts one by script.
  view.start_navigation(
      NavigationStart{L"https://tavoru.com.br/baixar/x.pdf", false, false, 1, false, L"https://tavoru.com.br/"});
  EXPECT_EQ(view.start_download(L"https://tavoru.com.br/baixar/x.pdf", L"C:\\x\\x.pdf")->cancelled, FALSE);
  // One the engine asked no navigation about names nobody, and no gesture.
  view.start_download(L"https://tavoru.com.br/baixar/outro.pdf", L"C:\\x\\outro.pdf");
  ASSERT_EQ(asked.size(), 102u);
  EXPECT_EQ(asked[101].referrer, "");
  EXPECT_FALSE(asked[101].gesture);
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
