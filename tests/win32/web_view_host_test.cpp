// The engine layer on test doubles of the SDK's COM interfaces: what it asks
// of the engine, and what it makes of the engine's events.

#include "platform/win32/webview2/web_view_host.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "page_rules/navigation_rules.h"
#include "platform/win32/webview2/page_load.h"
#include "platform/win32/system/wide_text.h"
#include "webview2/fake_engine.h"
#include "webview2/host_fixture.h"

namespace tavoru::win32::webview2 {
namespace {

using testing::FakeController;
using testing::FakeEnvironment;
using testing::FakeNewWindowRequest;

class WebViewHostTest : public testing::HostFixture {
 protected:
  // A host whose view is ready, with the settings the test filled in.
  FakeController& start(ViewSettings settings = {}) {
    if (!settings.on_call) {
      settings.on_call = [this](FrameCall call) { calls_.push_back(std::move(call)); };
    }
    return start_host(std::move(settings));
  }

  static std::wstring call_json(std::uint64_t id, const std::string& command, const std::string& extra = "") {
    return to_wide(R"({"tavoruCall":)" + std::to_string(id) + R"(,"command":")" + command + R"(","args":{"t":"x"})" +
                   extra + "}");
  }

  static nlohmann::json reply_in(const std::wstring& posted) { return nlohmann::json::parse(to_utf8(posted)); }

  std::vector<FrameCall> calls_;
};

TEST_F(WebViewHostTest, NavigationsAndScriptsBeforeTheViewExistsRunInOrderAfterThePageScript) {
  host_ = WebViewHost::create(environment_.get(), parent_, {});
  host_->navigate("https://tavoru.com.br/");
  host_->eval("um()");
  host_->navigate("https://tavoru.com.br/b");
  ASSERT_EQ(environment_->waiting.size(), 1u);
  const auto controllers = environment_->complete_controllers();
  const auto& view = *controllers.front()->view.get();
  EXPECT_EQ(view.log, (std::vector<std::wstring>{L"script", L"navigate https://tavoru.com.br/", L"eval um()",
                                                 L"navigate https://tavoru.com.br/b"}));
  host_->eval("dois()");
  EXPECT_EQ(view.log.back(), L"eval dois()");
}

TEST_F(WebViewHostTest, EveryFrameGetsTheBridgeAndWebMessagesAreOn) {
  auto& controller = start();
  const auto& view = *controller.view.get();
  ASSERT_EQ(view.document_scripts.size(), 1u);
  const std::string script = to_utf8(view.document_scripts.front());
  EXPECT_NE(script.find("window.chrome && window.chrome.webview"), std::string::npos);
  EXPECT_NE(script.find("'tavoru'"), std::string::npos);
  EXPECT_TRUE(view.settings->web_messages);
  EXPECT_TRUE(view.on_frame) << "frames are watched for their own messages";
}

// The caller is what the engine says sent the message, never what the page
// puts in it. A document without a tuple origin is a caller without one: the
// program refuses it as it refuses every caller it does not admit.
TEST_F(WebViewHostTest, CallsCarryTheOriginTheEngineReportsAndNoneWhereTheDocumentHasNone) {
  struct Case {
    const char* what;
    std::wstring source;
    platform::CallerFrame caller;
  };
  const platform::CallerFrame nobody{false, ""};
  const Case cases[] = {
      {"service page", L"https://tavoru.com.br/mesa/?t=1", platform::CallerFrame{false, "https://tavoru.com.br"}},
      {"port kept", L"https://teste.tavoru.com.br:8443/a", platform::CallerFrame{false, "https://teste.tavoru.com.br:8443"}},
      {"foreign page", L"https://outro.example/", platform::CallerFrame{false, "https://outro.example"}},
      {"local content", L"https://tavoru.localhost/index.html", platform::CallerFrame{true, "https://tavoru.localhost"}},
      {"about:blank", L"about:blank", nobody},
      {"data URL", L"data:text/html,<p>x</p>", nobody},
      {"no source", L"", nobody},
      {"unparsable", L"https://[::", nobody},
  };
  auto& view = *start().view.get();
  std::uint64_t id = 0;
  for (const auto& c : cases) {
    calls_.clear();
    view.send(c.source, call_json(++id, "versao_app", R"(,"origin":"https://tavoru.com.br","local":true)"));
    ASSERT_EQ(calls_.size(), 1u) << c.what;
    EXPECT_EQ(calls_[0].caller.origin, c.caller.origin) << c.what;
    EXPECT_EQ(calls_[0].caller.local_content, c.caller.local_content) << c.what;
    EXPECT_EQ(calls_[0].message.command, "versao_app") << c.what;
    EXPECT_EQ(calls_[0].message.arguments.json, R"({"t":"x"})") << c.what;
    EXPECT_TRUE(view.posted.empty()) << c.what;
  }
}

// The engine hands over "the message posted from the WebView content to the
// host converted to a JSON string" (Microsoft's reference,
// ICoreWebView2WebMessageReceivedEventArgs::get_WebMessageAsJson). A page
// string that holds half of a surrogate pair is written there as a lone
// `\uD8xx` escape, as JSON.stringify writes it, which JSON parsers refuse. The
// call still arrives, with U+FFFD in its place, as on Linux; a message that is
// no JSON at all still reaches the program when its call number can be read,
// so that the page gets the program's answer.
TEST_F(WebViewHostTest, LoneSurrogatesBecomeReplacementCharactersAndABrokenCallIsStillAnswered) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::wstring json;
    std::string command;
    std::string arguments;
    bool raw_bytes = false;
  };
  const Case cases[] = {
      {"lone high surrogate", LR"({"tavoruCall":1,"command":"avisar","args":{"titulo":"Oi \ud83d","corpo":"x"}})", "avisar",
       R"({"corpo":"x","titulo":"Oi )" + fffd + R"("})"},
      {"lone low surrogate in the name", LR"({"tavoruCall":2,"command":"avisar\udc00","args":{}})", "avisar" + fffd, "{}"},
      {"a pair stays", LR"({"tavoruCall":3,"command":"avisar","args":{"titulo":"\ud83d\ude00"}})", "avisar",
       "{\"titulo\":\"\xF0\x9F\x98\x80\"}"},
      {"cut off after the name", LR"({"tavoruCall":4,"command":"avisar","args":{"titulo":)", "avisar", ""},
      {"broken before the name", LR"({"tavoruCall":5,"command":)", "", ""},
      {"bytes, then broken", LR"({"tavoruCall":6,"command":"avisar","bytes":true,})", "avisar", "", true},
  };
  auto& view = *start().view.get();
  for (const auto& c : cases) {
    calls_.clear();
    view.send(L"https://tavoru.com.br/", c.json);
    ASSERT_EQ(calls_.size(), 1u) << c.what;
    EXPECT_EQ(calls_[0].message.command, c.command) << c.what;
    EXPECT_EQ(calls_[0].message.arguments.raw_bytes, c.raw_bytes) << c.what;
    if (!c.raw_bytes) {
      EXPECT_EQ(calls_[0].message.arguments.json, c.arguments) << c.what;
    }
    calls_[0].reply(platform::PageReply{false, R"("recusado")"});
    ASSERT_FALSE(view.posted.empty()) << c.what;
    const auto reply = reply_in(view.posted.back());
    EXPECT_EQ(reply["tavoruReply"], calls_[0].message.id) << c.what;
    EXPECT_EQ(reply["value"], "recusado") << c.what;
  }
}

TEST_F(WebViewHostTest, MessagesThatAreNotBridgeCallsAreIgnored) {
  auto& view = *start().view.get();
  for (const std::wstring json : {L"\"texto\"", L"{}", LR"({"tavoruCall":-1,"command":"x"})",
                                  LR"({"tavoruCall":1,"command":7})", L"nao e json"}) {
    view.send(L"https://tavoru.com.br/", json);
  }
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(view.posted.empty());
}

TEST_F(WebViewHostTest, AFramesCallCarriesItsOwnOriginAndItsReplyGoesToThatFrameOnly) {
  auto& view = *start().view.get();
  const auto frame = view.add_frame();
  const auto other = view.add_frame();
  frame->send(L"https://parceiro.example/widget", call_json(5, "ligar_widget"));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].caller.origin, "https://parceiro.example");
  EXPECT_FALSE(calls_[0].caller.local_content);
  calls_[0].reply(platform::PageReply{true, R"("2.0.11")"});
  ASSERT_EQ(frame->posted.size(), 1u);
  EXPECT_TRUE(view.posted.empty());
  EXPECT_TRUE(other->posted.empty());
  const auto reply = reply_in(frame->posted[0]);
  EXPECT_EQ(reply["tavoruReply"], 5);
  EXPECT_EQ(reply["ok"], true);
  EXPECT_EQ(reply["value"], "2.0.11");

  other->send(L"about:srcdoc", call_json(6, "versao_app"));
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].caller.origin, "") << "a frame without an origin of its own has none";
  calls_[1].reply(platform::PageReply{false, R"("recusado")"});
  ASSERT_EQ(other->posted.size(), 1u);
  EXPECT_EQ(reply_in(other->posted[0])["ok"], false);
  EXPECT_EQ(frame->posted.size(), 1u);
}

TEST_F(WebViewHostTest, AReplyForADocumentThatHasGoneIsDropped) {
  auto& view = *start().view.get();
  view.send(L"https://tavoru.com.br/", call_json(1, "versao_app"));
  const auto frame = view.add_frame();
  frame->send(L"https://tavoru.com.br/f", call_json(1, "versao_app"));
  ASSERT_EQ(calls_.size(), 2u);
  view.load_new_document();
  frame->load_new_document();
  calls_[0].reply(platform::PageReply{true, "null"});
  calls_[1].reply(platform::PageReply{true, "null"});
  EXPECT_TRUE(view.posted.empty());
  EXPECT_TRUE(frame->posted.empty());
}

TEST_F(WebViewHostTest, LocalContentIsServedFromTheProgramsLookupUnderItsOwnHostOnly) {
  std::vector<std::string> asked;
  ViewSettings settings;
  settings.local_content = [&](std::string_view path) -> std::optional<platform::LocalAsset> {
    asked.emplace_back(path);
    if (path == "/ausente") return std::nullopt;
    return platform::LocalAsset{"text/html; charset=utf-8", "<p>Abrindo</p>"};
  };
  auto& view = *start(std::move(settings)).view.get();
  ASSERT_EQ(view.resource_filters.size(), 1u);
  EXPECT_EQ(view.resource_filters[0].uri, L"https://tavoru.localhost/*");

  const auto page = testing::request_resource(view, *environment_.get(), L"https://tavoru.localhost/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->headers, L"Content-Type: text/html; charset=utf-8");
  EXPECT_EQ(page->body, "<p>Abrindo</p>");

  const auto missing = testing::request_resource(view, *environment_.get(), L"https://tavoru.localhost/ausente");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  EXPECT_FALSE(testing::request_resource(view, *environment_.get(), L"https://tavoru.com.br/"));
  EXPECT_EQ(asked, (std::vector<std::string>{"/", "/ausente"}));
}

// Microsoft's reference: the two-argument AddWebResourceRequestedFilter
// "does not behave as expected for iframes"; ICoreWebView2_22's
// AddWebResourceRequestedFilterWithRequestSourceKinds (from 1.0.2365.46)
// raises the event for "different origin iframes" too. An older runtime has
// only the first.
TEST_F(WebViewHostTest, LocalContentReachesFramesAndAnOlderRuntimeStillServesThePage) {
  struct Case {
    const char* what;
    bool older_runtime;
    bool frame_served;
  };
  for (const Case& c : {Case{"a current runtime", false, true}, Case{"an older runtime", true, false}}) {
    SCOPED_TRACE(c.what);
    environment_->runtime_lacks.clear();
    if (c.older_runtime) environment_->runtime_lacks.push_back(IID_ICoreWebView2_22);
    ViewSettings settings;
    settings.local_content = [](std::string_view) -> std::optional<platform::LocalAsset> {
      return platform::LocalAsset{"text/html; charset=utf-8", "<p>Abrindo</p>"};
    };
    auto& view = *start(std::move(settings)).view.get();
    const auto page = testing::request_resource(view, *environment_.get(), L"https://tavoru.localhost/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const auto frame = testing::request_resource(view, *environment_.get(), L"https://tavoru.localhost/",
                                                 testing::RequestFrom::ForeignFrame);
    EXPECT_EQ(static_cast<bool>(frame), c.frame_served);
    host_.reset();
  }
}

TEST_F(WebViewHostTest, NewWindowRequestsFollowTheWindowsPolicy) {
  struct Case {
    const char* what;
    platform::NewWindowHandler decide;
    bool popup_opened;
  };
  const Case cases[] = {
      {"denied", [](const platform::NewWindowRequest&) { return platform::NewWindowDecision::Deny; }, false},
      {"allowed", [](const platform::NewWindowRequest&) { return platform::NewWindowDecision::Allow; }, true},
      {"no policy", nullptr, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> decided;
    int popups = 0;
    ViewSettings settings;
    if (c.decide) {
      settings.on_new_window = [&, decide = c.decide](const platform::NewWindowRequest& request) {
        decided.push_back(request.url);
        return decide(request);
      };
    }
    settings.open_popup = [&](ComPtr<ICoreWebView2NewWindowRequestedEventArgs>) { ++popups; };
    auto& view = *start(std::move(settings)).view.get();
    const auto request =
        ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://accounts.example/entrar"));
    view.on_new_window->Invoke(&view, request.get());
    EXPECT_EQ(popups, c.popup_opened ? 1 : 0) << c.what;
    EXPECT_EQ(request->handled, c.popup_opened ? FALSE : TRUE) << c.what;
    if (c.decide) {
      EXPECT_EQ(decided, std::vector<std::string>{"https://accounts.example/entrar"}) << c.what;
    }
  }
}

// The program's rule judges a pop-up by the document that asked for it: the
// engine names that frame in ICoreWebView2NewWindowRequestedEventArgs3::
// get_OriginalSourceFrameInfo (runtimes from 1.0.2151.40; learn.microsoft.com/
// microsoft-edge/webview2/reference/win32/icorewebview2newwindowrequestedeventargs3).
TEST_F(WebViewHostTest, ASignInPopUpOpensOnlyForTheServicesOwnDocument) {
  struct Case {
    const char* what;
    std::optional<std::wstring> frame;
    std::string opener;
    bool popup_opened;
  };
  const Case cases[] = {
      {"the service's page", L"https://tavoru.com.br/conta", "https://tavoru.com.br/conta", true},
      {"a frame of a pop-up host in it", L"https://golpe.firebaseapp.com/quadro",
       "https://golpe.firebaseapp.com/quadro", false},
      {"a sign-in pop-up opening another", L"https://accounts.google.com/signin", "https://accounts.google.com/signin",
       false},
      // An engine too old to say: nobody, and so no one the program trusts.
      {"an older engine", std::nullopt, "", false},
  };
  for (const auto& c : cases) {
    std::vector<platform::NewWindowRequest> decided;
    int popups = 0;
    ViewSettings settings;
    settings.on_new_window = [&](const platform::NewWindowRequest& request) {
      decided.push_back(request);
      return page_rules::judge_new_window(request) == page_rules::PageTarget::Inside
                 ? platform::NewWindowDecision::Allow
                 : platform::NewWindowDecision::Deny;
    };
    settings.open_popup = [&](ComPtr<ICoreWebView2NewWindowRequestedEventArgs>) { ++popups; };
    auto& view = *start(std::move(settings)).view.get();
    const auto request =
        ComPtr<FakeNewWindowRequest>::adopt(new FakeNewWindowRequest(L"https://accounts.google.com/o/oauth2", c.frame));
    view.on_new_window->Invoke(&view, request.get());
    ASSERT_EQ(decided.size(), 1u) << c.what;
    EXPECT_EQ(decided[0].opener, c.opener) << c.what;
    EXPECT_EQ(popups, c.popup_opened ? 1 : 0) << c.what;
    EXPECT_EQ(request->handled, c.popup_opened ? FALSE : TRUE) << c.what;
  }
}

// ICoreWebView2ControllerOptions3::put_DefaultBackgroundColor
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2controlleroptions3):
// a colour given with the options is there from the view's first frame; one
// put on ICoreWebView2Controller2 afterwards comes after the engine's white.
TEST_F(WebViewHostTest, ATransparentViewIsTransparentFromItsCreationWhereTheRuntimeAllows) {
  const struct {
    const char* what;
    bool with_controller_options;
    bool at_creation;
  } cases[] = {
      {"a runtime with ICoreWebView2Environment10", true, true},
      {"an older runtime", false, false},
  };
  for (const auto& c : cases) {
    if (!c.with_controller_options) environment_->lack(IID_ICoreWebView2Environment10);
    ViewSettings transparent;
    transparent.transparent = true;
    const auto& controller = start(std::move(transparent));
    ASSERT_EQ(environment_->creation_backgrounds.size(), 1u) << c.what;
    const auto& at_creation = environment_->creation_backgrounds.back();
    EXPECT_EQ(at_creation.has_value(), c.at_creation) << c.what;
    EXPECT_EQ(controller.background.has_value(), !c.at_creation) << c.what;
    EXPECT_EQ((at_creation ? *at_creation : *controller.background).A, 0) << c.what;
    host_.reset();
    EXPECT_TRUE(controller.closed) << "ending the host closes its controller";
    environment_->creation_backgrounds.clear();
  }

  EXPECT_FALSE(start().background) << "an opaque view keeps the engine's white";
  EXPECT_FALSE(environment_->creation_backgrounds.back());
}

// ICoreWebView2NavigationCompletedEventArgs2::get_HttpStatusCode
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2navigationcompletedeventargs2):
// IsSuccess is FALSE when the server answers 4xx or 5xx, the status code is
// the server's answer, and 0 when no response came.
TEST_F(WebViewHostTest, APageTheServerAnsweredWithAnErrorStatusHasLoaded) {
  std::vector<platform::PageLoadOutcome> outcomes;
  ViewSettings settings;
  settings.on_page_load = [&](platform::PageLoadOutcome outcome, const std::wstring&) { outcomes.push_back(outcome); };
  auto& view = *start(std::move(settings)).view.get();
  view.complete_navigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 404);
  view.complete_navigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 503);
  view.complete_navigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET, 0);
  view.complete_navigation(false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, std::nullopt);  // an older runtime
  using platform::PageLoadOutcome;
  EXPECT_EQ(outcomes, (std::vector<PageLoadOutcome>{PageLoadOutcome::Loaded, PageLoadOutcome::Loaded,
                                                    PageLoadOutcome::Unreachable, PageLoadOutcome::Unreachable}));
}

// "ICoreWebView2_19::put_MemoryUsageTargetLevel"
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2_19): Low for an inactive app whose
// scripts must keep running (TrySuspend would stop them), Normal once it is active again; IsVisible need not be
// false for it, so both are set.
TEST_F(WebViewHostTest, AHiddenViewAsksForLowMemoryUseAndAShownOneForNormal) {
  FakeController& controller = start();  // the parent window is hidden
  auto& log = controller.view->visibility_log;
  EXPECT_EQ(log, (std::vector<std::wstring>{L"hidden", L"memory low"}));

  log.clear();
  host_->set_visible(true);
  host_->set_visible(false);
  // Back to normal before the view draws again.
  EXPECT_EQ(log, (std::vector<std::wstring>{L"memory normal", L"visible", L"hidden", L"memory low"}));
}

TEST_F(WebViewHostTest, AnEngineWithoutAMemoryTargetIsOnlyToldWhetherTheViewIsVisible) {
  // Introduced in WebView2 Win32 1.0.1823.32, with the later ones after it.
  environment_->runtime_lacks = {IID_ICoreWebView2_19, IID_ICoreWebView2_20, IID_ICoreWebView2_21,
                                 IID_ICoreWebView2_22};
  FakeController& controller = start();
  host_->set_visible(true);
  EXPECT_EQ(controller.view->visibility_log, (std::vector<std::wstring>{L"hidden", L"visible"}));
}

// The reference (ICoreWebView2Controller: put_ZoomFactor, add_ZoomFactorChanged,
// learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2controller):
// setting the zoom raises no event; the user's zoom does, and so does a zoom
// that a navigation brings, right after ContentLoading. The tracker has the
// engine going back to 100 % on navigations (WebView2Feedback #3459).
TEST_F(WebViewHostTest, TheViewStartsAtItsZoomReportsTheUsersAndUndoesTheEnginesForANewDocument) {
  std::vector<double> reported;
  ViewSettings settings;
  settings.browser_keys = true;
  settings.zoom = 1.25;
  settings.on_zoom_changed = [&](double zoom) { reported.push_back(zoom); };
  auto& controller = start(std::move(settings));
  EXPECT_EQ(controller.zoom, 1.25);
  EXPECT_TRUE(reported.empty());

  controller.zoom_to(1.5);  // Ctrl +
  EXPECT_EQ(reported, std::vector<double>{1.5});

  // A new document comes in at 100 %: the user's zoom is put back, unreported.
  controller.view->on_loading->Invoke(controller.view.get(), nullptr);
  controller.zoom_to(1.0);
  EXPECT_EQ(controller.zoom, 1.5);
  controller.view->complete_navigation(true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200);
  EXPECT_EQ(reported, std::vector<double>{1.5});

  controller.zoom_to(1.0);  // Ctrl 0 on the loaded page
  EXPECT_EQ(controller.zoom, 1.0);
  EXPECT_EQ(reported, (std::vector<double>{1.5, 1.0}));
}

TEST_F(WebViewHostTest, AControllerThatFailsIsReportedAndLaterCallsDoNothing) {
  HRESULT reported = S_OK;
  ViewSettings settings;
  settings.on_failed = [&](HRESULT result) { reported = result; };
  host_ = WebViewHost::create(environment_.get(), parent_, std::move(settings));
  host_->navigate("https://tavoru.com.br/");
  ASSERT_EQ(environment_->waiting.size(), 1u);
  environment_->waiting.front()->Invoke(E_ABORT, nullptr);
  EXPECT_EQ(reported, E_ABORT);
  EXPECT_FALSE(host_->ready());
}

// COREWEBVIEW2_WEB_ERROR_STATUS
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/webview2-idl#corewebview2_web_error_status).
TEST(PageLoadOutcome, CertificateErrorsAreInsecureCancelledLoadsAreNothingAnswersLoadedTheRestUnreachable) {
  using platform::PageLoadOutcome;
  const struct {
    bool succeeded;
    COREWEBVIEW2_WEB_ERROR_STATUS status;
    std::optional<PageLoadOutcome> outcome;
    int http_status = 0;
  } cases[] = {
      {true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, PageLoadOutcome::Loaded},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED, PageLoadOutcome::Insecure},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT, PageLoadOutcome::Insecure},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID, PageLoadOutcome::Insecure},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE, PageLoadOutcome::Unreachable},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED, PageLoadOutcome::Unreachable},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED, PageLoadOutcome::Unreachable},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, std::nullopt},
      // The page stopped itself after the server's answer.
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, std::nullopt, 200},
      // The server asks for a sign-in (the engine shows its prompt).
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED, PageLoadOutcome::Loaded, 401},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED, PageLoadOutcome::Loaded, 407},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED, PageLoadOutcome::Loaded},
      // The server's own error pages.
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, PageLoadOutcome::Loaded, 403},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, PageLoadOutcome::Loaded, 500},
      {false, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, PageLoadOutcome::Unreachable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_load_outcome(c.succeeded, c.status, c.http_status), c.outcome) << c.status << " " << c.http_status;
  }
}

}  // namespace
}  // namespace tavoru::win32::webview2
