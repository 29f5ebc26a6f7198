#include "platform/win32/webview2/web_view_host.h"

#include <cstdint>

#include <shlwapi.h>

#include <algorithm>
#include <utility>

#include "base/url.h"
#include "platform/page/clipboard_guard.h"
#include "platform/page/dialog_tag.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/webview2/callback.h"
#include "platform/win32/webview2/co_task_string.h"
#include "platform/win32/webview2/controller_request.h"
#include "platform/win32/webview2/engine_ui.h"
#include "platform/win32/webview2/memory_target.h"
#include "platform/win32/webview2/page_load.h"
#include "platform/win32/webview2/page_report.h"
#include "platform/win32/webview2/page_script.h"
#include "platform/win32/webview2/user_gesture.h"
#ifdef TAVORU_TEST_CERTIFICATE
#include "platform/win32/webview2/test_certificate_trust.h"
#endif

namespace tavoru::win32::webview2 {

namespace {

std::wstring source_of(ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!args) return {};
  return co_task_string_from([&](LPWSTR* value) { return args->get_Source(value); });
}

std::wstring json_of(ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!args) return {};
  return co_task_string_from([&](LPWSTR* value) { return args->get_WebMessageAsJson(value); });
}

std::string local_path_of(const std::wstring& uri) {
  const auto url = base::parse_url(to_utf8(uri));
  if (!url || url->path.empty()) return "/";
  return url->path;
}

// The document that asked for the window: the engine's snapshot of the frame
// it came from. Engines too old to say name nobody, and the request is then
// judged as a stranger's.
platform::Initiator opener_of(ICoreWebView2NewWindowRequestedEventArgs* args) {
  const auto with_frame = ComPtr<ICoreWebView2NewWindowRequestedEventArgs>(args).as<ICoreWebView2NewWindowRequestedEventArgs3>(
      IID_ICoreWebView2NewWindowRequestedEventArgs3);
  ComPtr<ICoreWebView2FrameInfo> frame;
  if (!with_frame || FAILED(with_frame->get_OriginalSourceFrameInfo(frame.put())) || !frame) return {};
  return to_utf8(co_task_string_from([&](LPWSTR* value) { return frame->get_Source(value); }));
}

}  // namespace

std::shared_ptr<WebViewHost> WebViewHost::create(ICoreWebView2Environment* environment, HWND parent,
                                                 ViewSettings settings) {
  auto host = std::make_shared<WebViewHost>(Private{}, ComPtr<ICoreWebView2Environment>(environment), parent,
                                            std::move(settings));
  host->start();
  return host;
}

void WebViewHost::start() {
  const unsigned attempt = ++attempt_;
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  const auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [weak, attempt](HRESULT result, ICoreWebView2Controller* controller) {
        const auto alive = weak.lock();
        if (!alive || alive->attempt_ != attempt) {
          if (controller) controller->Close();
          return S_OK;
        }
        return alive->on_controller(result, controller);
      });
  const auto request = request_controller(environment_, parent_, settings_.transparent, handler.get());
  background_at_creation_ = request.background_given;
  if (FAILED(request.started) && settings_.on_failed) settings_.on_failed(request.started);
}

WebViewHost::WebViewHost(Private, ComPtr<ICoreWebView2Environment> environment, HWND parent, ViewSettings settings)
    : environment_(std::move(environment)), parent_(parent), settings_(std::move(settings)), zoom_(settings_.zoom) {}

WebViewHost::~WebViewHost() { close(); }

HRESULT WebViewHost::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
  const auto keep_alive = shared_from_this();  // a failure handler may let the host go
  if (closed_) {
    if (controller) controller->Close();
    return S_OK;
  }
  if (FAILED(result) || !controller) {
    if (settings_.on_failed) settings_.on_failed(FAILED(result) ? result : E_POINTER);
    return S_OK;
  }
  controller_ = controller;
  // A runtime too old to report downloads would hand them to its own
  // download box, past the program's rules: such a view shows nothing.
  if (FAILED(controller_->get_CoreWebView2(webview_.put())) || !webview_ ||
      (settings_.page.on_download && !webview_.as<ICoreWebView2_4>(IID_ICoreWebView2_4))) {
    controller_->Close();
    controller_.reset();
    webview_.reset();
    if (settings_.on_failed) settings_.on_failed(E_NOINTERFACE);
    return S_OK;
  }
  configure();
  return S_OK;
}

void WebViewHost::configure() {
#ifdef TAVORU_TEST_CERTIFICATE
  trust_test_certificate(*webview_.get());
#endif
  if (settings_.transparent && !background_at_creation_) {
    // A runtime without the creation option: transparent from now on.
    if (const auto controller2 = controller_.as<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
      controller2->put_DefaultBackgroundColor(kTransparent);
    }
  }
  ComPtr<ICoreWebView2Settings> view_settings;
  if (FAILED(webview_->get_Settings(view_settings.put()))) view_settings.reset();
  limit_engine_ui(*webview_.get(), view_settings.get(), *controller_.get(),
                  {settings_.context_menu, settings_.browser_keys});
  if (view_settings) {
    view_settings->put_IsWebMessageEnabled(TRUE);
    view_settings->put_IsStatusBarEnabled(FALSE);
    view_settings->put_AreDevToolsEnabled(FALSE);
    view_settings->put_IsZoomControlEnabled(settings_.browser_keys ? TRUE : FALSE);
    // The engine asks the application about dialogs only once it draws none itself.
    if (settings_.page.on_dialog) view_settings->put_AreDefaultScriptDialogsEnabled(FALSE);
  }
  if (settings_.drag_regions) {
    // From runtime 1.0.2420.47 on (ICoreWebView2Settings9); it takes effect
    // from the next navigation, which is the view's first.
    const auto settings9 = view_settings.as<ICoreWebView2Settings9>(IID_ICoreWebView2Settings9);
    band_instead_of_regions_ = !settings9 || FAILED(settings9->put_IsNonClientRegionSupportEnabled(TRUE));
  }
  if (settings_.page.on_navigation) {
    // A dropped file would replace the page; where the engine cannot be told
    // so, the file: navigation it starts is refused like any other.
    if (const auto controller4 = controller_.as<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
      controller4->put_AllowExternalDrop(FALSE);
    }
  }
  std::weak_ptr<WebViewHost> weak_host = weak_from_this();
  watch_ = std::make_shared<PageWatch>(webview_, parent_, settings_.page, settings_.dialogs, [weak_host](bool hidden) {
    if (const auto alive = weak_host.lock()) alive->conceal(hidden);
  });
  watch_->attach();
  fit_to_parent();
  apply_visibility(*controller_.get(), *webview_.get(), IsWindowVisible(parent_) != FALSE);
  attach_bridge();
  if (!settings_.for_new_window) serve_local_content();
  handle_new_windows();
  watch_page_loads();
  keep_zoom();

  watch_engine();
  // Moved into the view when the window was activated before the view was there.
  if (GetFocus() == parent_) focus();

  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};
  if (settings_.on_title) {
    webview_->add_DocumentTitleChanged(
        make_handler<ICoreWebView2DocumentTitleChangedEventHandler>([weak](ICoreWebView2* sender, IUnknown*) {
          const auto alive = weak.lock();
          LPWSTR title = nullptr;
          if (alive && alive->settings_.on_title && sender && SUCCEEDED(sender->get_DocumentTitle(&title))) {
            alive->settings_.on_title(take_co_task_string(title));
          }
          return S_OK;
        }).get(),
        &token);
  }
  if (settings_.on_page_close) {
    webview_->add_WindowCloseRequested(
        make_handler<ICoreWebView2WindowCloseRequestedEventHandler>([weak](ICoreWebView2*, IUnknown*) {
          const auto alive = weak.lock();
          if (alive && alive->settings_.on_page_close) alive->settings_.on_page_close();
          return S_OK;
        }).get(),
        &token);
  }

  // Navigations wait for the page script, so that the first document has it.
  std::string source = page_script(settings_.page_app);
  if (settings_.page.on_dialog && !settings_.dialogs.secret.empty()) {
    source += page::dialog_wrapper_script(settings_.dialogs.secret, settings_.dialog_origins, page::ForeignPrint::Nothing);
  }
  if (!settings_.clipboard_origins.empty()) source += page::clipboard_guard_script(settings_.clipboard_origins);
  const std::wstring script = to_wide(source);
  webview_->AddScriptToExecuteOnDocumentCreated(
      script.c_str(),
      make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>([weak](HRESULT, LPCWSTR) {
        if (const auto alive = weak.lock()) {
          alive->script_installed_ = true;
          alive->flush();
        }
        return S_OK;
      }).get());
}

void WebViewHost::watch_engine() {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};
  // Every view of the engine hears of its browser process's end; the view is
  // closed for good then, and only a new one brings the page back.
  webview_->add_ProcessFailed(
      make_handler<ICoreWebView2ProcessFailedEventHandler>(
          [weak](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
            if (!args || FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
            if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) return S_OK;
            const auto alive = weak.lock();
            if (alive && !alive->closed_ && alive->settings_.on_engine_lost) alive->settings_.on_engine_lost();
            return S_OK;
          })
          .get(),
      &token);
  // The page's address, also as a page changes it within its document; the
  // program's own documents (data: and about:) are not where the page is.
  webview_->add_SourceChanged(
      make_handler<ICoreWebView2SourceChangedEventHandler>(
          [weak](ICoreWebView2* sender, ICoreWebView2SourceChangedEventArgs*) {
            const auto alive = weak.lock();
            if (!alive || !sender) return S_OK;
            const std::string address =
                to_utf8(co_task_string_from([&](LPWSTR* value) { return sender->get_Source(value); }));
            if (address.starts_with("https://") || address.starts_with("http://")) alive->address_ = address;
            return S_OK;
          })
          .get(),
      &token);
}

void WebViewHost::attach_bridge() {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};
  const auto generation = top_generation_;
  std::weak_ptr<PageWatch> watch = watch_;
  webview_->add_ContentLoading(
      make_handler<ICoreWebView2ContentLoadingEventHandler>(
          [weak, generation, watch](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
            ++*generation;
            UINT64 id = 0;
            if (!args || FAILED(args->get_NavigationId(&id))) id = 0;
            if (const auto alive = watch.lock()) alive->page_committed(id);
            if (const auto host = weak.lock()) host->engine_may_zoom_ = true;
            return S_OK;
          })
          .get(),
      &token);
  webview_->add_WebMessageReceived(
      make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
          [weak, generation](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
            const auto alive = weak.lock();
            if (!alive || !sender) return S_OK;
            ComPtr<ICoreWebView2> view(sender);
            if (alive->take_report(source_of(args), json_of(args), true)) return S_OK;
            alive->handle_call(source_of(args), json_of(args),
                               [view](const std::string& json) {
                                 view->PostWebMessageAsJson(to_wide(json).c_str());
                               },
                               generation);
            return S_OK;
          })
          .get(),
      &token);
  // Frames, and theirs in turn: each one's messages carry its own document's
  // source.
  if (const auto webview4 = webview_.as<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
    webview4->add_FrameCreated(
        make_handler<ICoreWebView2FrameCreatedEventHandler>([weak](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
          const auto alive = weak.lock();
          ComPtr<ICoreWebView2Frame> frame;
          if (alive && args && SUCCEEDED(args->get_Frame(frame.put())) && frame) alive->watch_frame(frame);
          return S_OK;
        }).get(),
        &token);
  }
}

void WebViewHost::watch_frame(ComPtr<ICoreWebView2Frame> frame) {
  const auto frame2 = frame.as<ICoreWebView2Frame2>(IID_ICoreWebView2Frame2);
  if (!frame2) return;
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  const auto generation = std::make_shared<unsigned>(0);
  EventRegistrationToken token{};
  frame2->add_ContentLoading(
      make_handler<ICoreWebView2FrameContentLoadingEventHandler>([generation](ICoreWebView2Frame*, IUnknown*) {
        ++*generation;
        return S_OK;
      }).get(),
      &token);
  frame2->add_WebMessageReceived(
      make_handler<ICoreWebView2FrameWebMessageReceivedEventHandler>(
          [weak, generation](ICoreWebView2Frame* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
            const auto alive = weak.lock();
            if (!alive || !sender) return S_OK;
            if (alive->take_report(source_of(args), json_of(args), false)) return S_OK;
            const auto target = ComPtr<ICoreWebView2Frame>(sender).as<ICoreWebView2Frame2>(IID_ICoreWebView2Frame2);
            alive->handle_call(source_of(args), json_of(args),
                               [target](const std::string& json) {
                                 if (target) target->PostWebMessageAsJson(to_wide(json).c_str());
                               },
                               generation);
            return S_OK;
          })
          .get(),
      &token);
  // The engine reports a frame's own frames only to whoever listens to it;
  // without that (an older runtime) they never reach the bridge.
  if (const auto frame7 = frame.as<ICoreWebView2Frame7>(IID_ICoreWebView2Frame7)) {
    frame7->add_FrameCreated(
        make_handler<ICoreWebView2FrameChildFrameCreatedEventHandler>(
            [weak](ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs* args) {
              const auto alive = weak.lock();
              ComPtr<ICoreWebView2Frame> child;
              if (alive && args && SUCCEEDED(args->get_Frame(child.put())) && child) alive->watch_frame(child);
              return S_OK;
            })
            .get(),
        &token);
  }
}

void WebViewHost::handle_call(const std::wstring& source, const std::wstring& json,
                              std::function<void(const std::string&)> post, std::shared_ptr<unsigned> generation) {
  auto message = parse_page_message(to_utf8(json));
  if (!message) return;  // not the bridge's: nothing to answer
  const unsigned asked_in = *generation;
  const std::uint64_t id = message->id;
  auto reply = [post = std::move(post), generation, asked_in, id](const platform::PageReply& reply) {
    if (*generation != asked_in) return;  // that document is gone
    post(reply_message(id, reply));
  };
  if (!settings_.on_call) {
    reply(platform::PageReply{false, "null"});  // nobody to answer: the promise still settles
    return;
  }
  // A caller without an origin goes on as well: the program's permission
  // check refuses it, in the same words as any other refused caller.
  settings_.on_call(FrameCall{caller_from_source(to_utf8(source)), std::move(*message), std::move(reply)});
}

bool WebViewHost::take_report(const std::wstring& source, const std::wstring& json, bool top_document) {
  const auto report = parse_page_report(to_utf8(json));
  if (!report) return false;
  if (!watch_) return true;
  switch (report->kind) {
    case PageReport::Kind::DocumentSender:
      if (top_document) watch_->page_sender(to_utf8(source), report->text);
      break;
    case PageReport::Kind::HistoryMove:
      if (!top_document) break;  // a frame's own moves are asked about as a frame's
      watch_->history_move_asked(to_utf8(source));
      webview_->PostWebMessageAsJson(to_wide(history_move_heard(report->move)).c_str());
      break;
    case PageReport::Kind::DownloadClick:
      watch_->download_asked(to_utf8(source), report->text);
      break;
  }
  return true;
}

void WebViewHost::conceal(bool hidden) {
  // Only out of sight: the page's memory stays as it is for so short a time.
  concealed_ = hidden;
  if (controller_) controller_->put_IsVisible(!hidden && IsWindowVisible(parent_) ? TRUE : FALSE);
}

void WebViewHost::serve_local_content() {
  if (!settings_.local_content) return;
  const std::wstring filter = to_wide(std::string(kLocalRoot) + "*");
  // The older form of the filter misses the requests of frames; it is all an
  // older runtime has.
  const auto view22 = webview_.as<ICoreWebView2_22>(IID_ICoreWebView2_22);
  if (!view22 || FAILED(view22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                     filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                     COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT))) {
    webview_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  }
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};
  webview_->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            const auto alive = weak.lock();
            ComPtr<ICoreWebView2WebResourceRequest> request;
            if (!alive || !args || FAILED(args->get_Request(request.put())) || !request) return S_OK;
            const std::wstring address = co_task_string_from([&](LPWSTR* value) { return request->get_Uri(value); });
            if (to_utf8(address).rfind(kLocalRoot, 0) != 0) return S_OK;
            const auto asset = alive->settings_.local_content(local_path_of(address));
            ComPtr<IStream> body;
            int status = 404;
            std::wstring headers = L"Content-Type: text/plain; charset=utf-8";
            if (asset) {
              status = 200;
              headers = L"Content-Type: " + to_wide(asset->mime_type);
              body = ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(asset->bytes.data()),
                                                             static_cast<UINT>(asset->bytes.size())));
            }
            ComPtr<ICoreWebView2WebResourceResponse> response;
            if (SUCCEEDED(alive->environment_->CreateWebResourceResponse(body.get(), status, asset ? L"OK" : L"Not Found",
                                                                         headers.c_str(), response.put()))) {
              args->put_Response(response.get());
            }
            return S_OK;
          })
          .get(),
      &token);
}

void WebViewHost::handle_new_windows() {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};
  webview_->add_NewWindowRequested(
      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
          [weak](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            const auto alive = weak.lock();
            if (!alive || !args) return S_OK;
            const std::string address = to_utf8(co_task_string_from([&](LPWSTR* value) { return args->get_Uri(value); }));
            BOOL by_user = FALSE;
            if (FAILED(args->get_IsUserInitiated(&by_user))) by_user = FALSE;
            // While a script of the program's runs, the engine takes what the
            // page asks for as the user's.
            if (alive->watch_ && alive->watch_->program_script_running()) by_user = FALSE;
            const auto& decide = alive->settings_.on_new_window;
            const platform::NewWindowRequest asked{address, gesture_if(by_user != FALSE), opener_of(args)};
            const bool allowed = !decide || decide(asked) == platform::NewWindowDecision::Allow;
            if (!allowed || !alive->settings_.open_popup) {
              args->put_Handled(TRUE);  // opens nothing
              return S_OK;
            }
            alive->settings_.open_popup(ComPtr<ICoreWebView2NewWindowRequestedEventArgs>(args));
            return S_OK;
          })
          .get(),
      &token);
}

void WebViewHost::watch_page_loads() {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};
  webview_->add_NavigationCompleted(
      make_handler<ICoreWebView2NavigationCompletedEventHandler>(
          [weak](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
            const auto alive = weak.lock();
            if (!alive || !sender || !args) return S_OK;
            alive->engine_may_zoom_ = false;
            if (alive->watch_) {
              BOOL ended_well = FALSE;
              UINT64 id = 0;
              if (FAILED(args->get_IsSuccess(&ended_well))) ended_well = FALSE;
              if (FAILED(args->get_NavigationId(&id))) id = 0;
              alive->watch_->page_load_ended(id, ended_well != FALSE);
            }
            if (alive->unreported_loads_ > 0) {
              --alive->unreported_loads_;
              return S_OK;
            }
            if (!alive->settings_.on_page_load) return S_OK;
            BOOL succeeded = FALSE;
            COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
            int http_status = 0;
            args->get_IsSuccess(&succeeded);
            args->get_WebErrorStatus(&status);
            // The server's status is in the arguments of runtimes since ICoreWebView2NavigationCompletedEventArgs2.
            const auto answered = ComPtr<ICoreWebView2NavigationCompletedEventArgs>(args)
                                      .as<ICoreWebView2NavigationCompletedEventArgs2>(
                                          IID_ICoreWebView2NavigationCompletedEventArgs2);
            if (!answered || FAILED(answered->get_HttpStatusCode(&http_status))) http_status = 0;
            const auto outcome = page_load_outcome(succeeded != FALSE, status, http_status);
            const std::wstring uri = co_task_string_from([&](LPWSTR* value) { return sender->get_Source(value); });
            if (outcome) alive->settings_.on_page_load(*outcome, uri);
            return S_OK;
          })
          .get(),
      &token);
}

// The reference (ICoreWebView2Controller::add_ZoomFactorChanged): the event
// is raised for the user's zoom (the zoom keys, Ctrl with the wheel), not for
// put_ZoomFactor, and, where a navigation changes the zoom, "right after the
// ContentLoading event". The engine's tracker shows it putting the zoom back
// to 100 % on navigations, reloads and cancelled navigations
// (WebView2Feedback #3459, #1022, #2349). The user's zoom stays with the
// view's pages, as in a browser: what the engine sets as a document comes in
// is undone, and only the user's own zoom is reported.
void WebViewHost::keep_zoom() {
  if (zoom_ != 1.0) controller_->put_ZoomFactor(zoom_);
  if (!settings_.on_zoom_changed) return;
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  EventRegistrationToken token{};
  controller_->add_ZoomFactorChanged(
      make_handler<ICoreWebView2ZoomFactorChangedEventHandler>([weak](ICoreWebView2Controller* sender, IUnknown*) {
        const auto alive = weak.lock();
        double zoom = 1.0;
        if (!alive || !sender || FAILED(sender->get_ZoomFactor(&zoom))) return S_OK;
        if (alive->engine_may_zoom_) {
          alive->engine_may_zoom_ = false;
          if (zoom != alive->zoom_) sender->put_ZoomFactor(alive->zoom_);
          return S_OK;
        }
        alive->zoom_ = zoom;
        alive->settings_.on_zoom_changed(zoom);
        return S_OK;
      }).get(),
      &token);
}

void WebViewHost::when_ready(std::function<void(ICoreWebView2&)> use) {
  if (closed_) return;
  if (webview_ && script_installed_ && waiting_.empty()) {
    use(*webview_.get());
    return;
  }
  waiting_.push_back(std::move(use));
}

void WebViewHost::flush() {
  auto waiting = std::exchange(waiting_, {});
  for (auto& use : waiting) {
    if (closed_ || !webview_) return;
    use(*webview_.get());
  }
}

std::function<void(ICoreWebView2&)> WebViewHost::navigation_to(const std::string& url) {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  return [weak, url](ICoreWebView2& view) {
    if (const auto alive = weak.lock(); alive && alive->watch_) alive->watch_->expect_program_load(url);
    view.Navigate(to_wide(url).c_str());
  };
}

void WebViewHost::navigate(const std::string& url) {
  address_ = url;
  when_ready(navigation_to(url));
}

void WebViewHost::eval(const std::string& script) {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  when_ready([weak, script](ICoreWebView2& view) {
    const auto alive = weak.lock();
    std::weak_ptr<PageWatch> watch = alive ? alive->watch_ : nullptr;
    if (const auto running = watch.lock()) running->script_started();
    const HRESULT started = view.ExecuteScript(to_wide(script).c_str(),
                                               make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
                                                   [watch](HRESULT, LPCWSTR) {
                                                     if (const auto running = watch.lock()) running->script_finished();
                                                     return S_OK;
                                                   })
                                                   .get());
    if (FAILED(started)) {
      if (const auto running = watch.lock()) running->script_finished();
    }
  });
}

void WebViewHost::show_html(const std::string& html) {
  std::weak_ptr<WebViewHost> weak = weak_from_this();
  when_ready([weak, html](ICoreWebView2& view) {
    const auto alive = weak.lock();
    // It stands in for the page shown now: the one whose load failed (the
    // engine's Source is then the failed address), or the one given up.
    if (alive && alive->watch_) {
      alive->watch_->expect_stand_in(to_utf8(co_task_string_from([&](LPWSTR* value) { return view.get_Source(value); })));
    }
    if (alive && SUCCEEDED(view.NavigateToString(to_wide(html).c_str()))) ++alive->unreported_loads_;
  });
}

// The engine takes the request's web contents into the view: what serves
// them is set up after that, and before the request is let go and the page
// loads (the order Microsoft's reference gives for put_NewWindow).
void WebViewHost::hand_to_opener(ICoreWebView2NewWindowRequestedEventArgs& request) {
  if (!webview_ || FAILED(request.put_NewWindow(webview_.get()))) return;
  serve_local_content();
}

void WebViewHost::fit_to_parent() {
  if (!controller_) return;
  RECT bounds{};
  GetClientRect(parent_, &bounds);
  bounds.top = std::min(bounds.bottom, bounds.top + drag_band());
  controller_->put_Bounds(bounds);
}

int WebViewHost::drag_band() const {
  // Eight logical pixels: enough to take hold of, little of the page lost.
  constexpr int kBand = 8;
  if (!band_instead_of_regions_) return 0;
  const UINT dpi = GetDpiForWindow(parent_);
  return MulDiv(kBand, dpi == 0 ? 96 : static_cast<int>(dpi), 96);
}

void WebViewHost::parent_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebViewHost::set_visible(bool visible) {
  if (!controller_ || !webview_) return;
  apply_visibility(*controller_.get(), *webview_.get(), visible);
  if (concealed_) controller_->put_IsVisible(FALSE);
}

void WebViewHost::focus() {
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WebViewHost::restart(ComPtr<ICoreWebView2Environment> environment) {
  if (closed_) return;
  const bool had_view = static_cast<bool>(webview_);
  if (controller_) controller_->Close();
  controller_.reset();
  webview_.reset();
  watch_.reset();
  script_installed_ = false;
  concealed_ = false;
  unreported_loads_ = 0;
  ++*top_generation_;  // replies for the old view's documents go nowhere
  if (environment) environment_ = std::move(environment);
  // The page comes back first, before what was asked for meanwhile.
  if (had_view && !address_.empty()) waiting_.insert(waiting_.begin(), navigation_to(address_));
  start();
}

void WebViewHost::close() {
  if (closed_) return;
  closed_ = true;
  waiting_.clear();
  if (controller_) controller_->Close();
  controller_.reset();
  webview_.reset();
  watch_.reset();
}

}  // namespace tavoru::win32::webview2
