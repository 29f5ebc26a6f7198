/*
 * Plays the browser engine for tests: a test calls a method such as start_navigation, which builds
 * the event's arguments, invokes the handler the code under test has set and often hands the
 * arguments back, so the test can read what the handler put in them. These events go out by direct
 * Invoke, so the handler has run when the call returns; the answer to GetProcessExtendedInfos goes
 * through run_later instead. Controller creation is parked in the environment's waiting list until
 * a test calls complete_controllers or fail_controllers. Scripts held in running_scripts are
 * shared state: while one is unfinished, new windows and navigations count as the user's.
 */
#include "fake_engine.h"

#include <algorithm>
#include <chrono>

#include "platform/win32/system/timers.h"

// The doubles below follow Microsoft's WebView2 Win32 reference, page by
// page (under learn.microsoft.com/microsoft-edge/webview2/reference/win32/):
//   icorewebview2webmessagereceivedeventargs (get_Source, get_WebMessageAsJson)
//   icorewebview2framecreatedeventargs (get_Frame)
//   icorewebview2webresourcerequest, icorewebview2webresourcerequestedeventargs
//     (get_Uri, get_Request, put_Response)
//   icorewebview2settings (get_Settings), icorewebview2 (Navigate,
//     ExecuteScript, AddScriptToExecuteOnDocumentCreated, get_Source)
//   icorewebview2processinfo, icorewebview2environment13
//     (GetProcessExtendedInfos), icorewebview2processextendedinfo,
//     icorewebview2frameinfo2, icorewebview2frameinfocollectioniterator
//   icorewebview2environment (CreateWebResourceResponse)
//   icorewebview2newwindowrequestedeventargs (put_NewWindow)
//   icorewebview2httprequestheaders (Contains, GetHeader)
//   icorewebview2navigationstartingeventargs (get_Uri, get_RequestHeaders)
//   icorewebview2scriptdialogopeningeventargs (get_Message, get_DefaultText,
//     get_Uri, GetDeferral)
//   icorewebview2downloadoperation, icorewebview2downloadstartingeventargs
//   icorewebview2processfailedeventargs2 (get_ProcessFailedKind, get_Reason)
//   icorewebview2navigationcompletedeventargs2 (get_IsSuccess,
//     get_WebErrorStatus, get_HttpStatusCode)
//   icorewebview2contextmenuitem, icorewebview2contextmenuitemcollection

namespace tavoru::win32::webview2::testing {

namespace {

// The source is given apart from the JSON, so a test can pair a message with whatever origin it
// likes. Both strings go out as copies, since WebView2 callers free the strings they are given.
class FakeMessage final : public Double<NullICoreWebView2WebMessageReceivedEventArgs> {
 public:
  FakeMessage(std::wstring source, std::wstring json)
      : Double({IID_ICoreWebView2WebMessageReceivedEventArgs}), source_(std::move(source)), json_(std::move(json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    *value = co_task_copy(source_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    *value = co_task_copy(json_);
    return S_OK;
  }

 private:
  std::wstring source_;
  std::wstring json_;
};

class FakeFrameCreated final : public Double<NullICoreWebView2FrameCreatedEventArgs> {
 public:
  explicit FakeFrameCreated(ComPtr<FakeFrame> frame)
      : Double({IID_ICoreWebView2FrameCreatedEventArgs}), frame_(std::move(frame)) {}
  HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** value) override {
    *value = frame_.get();
    // A COM out parameter carries a reference that the caller releases. Without this one, that
    // release would take away the reference frame_ holds. The other getters that hand out a kept
    // object add one for the same reason.
    frame_->AddRef();
    return S_OK;
  }

 private:
  ComPtr<FakeFrame> frame_;
};

class FakeRequest final : public Double<NullICoreWebView2WebResourceRequest> {
 public:
  explicit FakeRequest(std::wstring uri) : Double({IID_ICoreWebView2WebResourceRequest}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
    *value = co_task_copy(uri_);
    return S_OK;
  }

 private:
  std::wstring uri_;
};

class FakeResourceRequested final : public Double<NullICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit FakeResourceRequested(std::wstring uri)
      : Double({IID_ICoreWebView2WebResourceRequestedEventArgs}),
        request_(ComPtr<FakeRequest>::adopt(new FakeRequest(std::move(uri)))) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override {
    *value = request_.get();
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
    response = value;
    return S_OK;
  }
  // Stays null when the handler sets no response, and FakeWebView::request passes that null on to
  // the test.
  ComPtr<ICoreWebView2WebResourceResponse> response;

 private:
  ComPtr<FakeRequest> request_;
};

}  // namespace

void FakeFrame::send(const std::wstring& source, const std::wstring& json) {
  const auto message = ComPtr<FakeMessage>::adopt(new FakeMessage(source, json));
  // The sender is the frame itself, not the view that holds it. With no handler set, the message
  // is dropped without a trace.
  if (on_message) on_message->Invoke(this, message.get());
}

void FakeWebView::send(const std::wstring& source, const std::wstring& json) {
  const auto message = ComPtr<FakeMessage>::adopt(new FakeMessage(source, json));
  if (on_message) on_message->Invoke(this, message.get());
}

ComPtr<FakeFrame> FakeFrame::add_frame() {
  auto frame = ComPtr<FakeFrame>::adopt(new FakeFrame);
  const auto created = ComPtr<FakeFrameCreated>::adopt(new FakeFrameCreated(frame));
  // The handler meets the frame before the test does, so handlers it sets on the frame are in
  // place when add_frame returns and the test can send from it at once. A frame inside a frame is
  // announced here through its parent, one directly under the page through FakeWebView::add_frame.
  if (on_child) on_child->Invoke(this, created.get());
  return frame;
}

ComPtr<FakeFrame> FakeWebView::add_frame() {
  auto frame = ComPtr<FakeFrame>::adopt(new FakeFrame);
  const auto created = ComPtr<FakeFrameCreated>::adopt(new FakeFrameCreated(frame));
  if (on_frame) on_frame->Invoke(this, created.get());
  return frame;
}

HRESULT FakeWebView::get_Settings(ICoreWebView2Settings** value) {
  *value = settings.get();
  settings->AddRef();
  return S_OK;
}

HRESULT FakeWebView::Navigate(LPCWSTR uri) {
  // Only records the call: neither the source nor any navigation event follows. A test plays those
  // steps itself with start_navigation, change_source and complete_navigation. The prefix tells
  // these entries from the "request " ones that start_navigation logs.
  log.push_back(L"navigate " + std::wstring(uri));
  return S_OK;
}

HRESULT FakeWebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  log.push_back(L"eval " + std::wstring(script));
  if (hold_scripts) {
    // A null handler is kept too, because the length of this list is what tells ask_new_window and
    // start_navigation that a script is still running.
    running_scripts.emplace_back(handler);
  } else if (handler) {
    // Completes before ExecuteScript returns, so callers must cope with their handler running
    // inside their own call. The result is JSON text, here that of a script without a value.
    handler->Invoke(S_OK, L"null");
  }
  return S_OK;
}

void FakeWebView::ask_new_window(FakeNewWindowRequest& request, bool user) {
  // A window opened while a held script runs counts as the user's even when the test says
  // otherwise: user false with one held script gives true.
  request.user = user || !running_scripts.empty();
  if (on_new_window) on_new_window->Invoke(this, &request);
}

void FakeWebView::finish_scripts() {
  // The list is emptied before the first handler runs. A handler that calls ExecuteScript then
  // adds to the new list without disturbing this loop, and its script, if held, waits for the next
  // finish_scripts. It also means that navigations started from these handlers no longer see the
  // finished scripts as running.
  for (const auto& handler : std::exchange(running_scripts, {})) {
    if (handler) handler->Invoke(S_OK, L"null");
  }
}

HRESULT FakeWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  // The log marks just the moment of registration, to show its order against navigations; the text
  // itself goes to document_scripts.
  log.push_back(L"script");
  document_scripts.emplace_back(script);
  // Every script gets the same id, so the id can't tell two registered scripts apart.
  if (handler) handler->Invoke(S_OK, L"1");
  return S_OK;
}

HRESULT FakeEnvironment::CreateCoreWebView2Controller(HWND,
                                                      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  waiting.emplace_back(handler);
  // Adds a default entry so that creation_backgrounds gets one entry per creation request, with
  // options or without. complete_controllers and fail_controllers empty waiting but leave this
  // list alone, so its indexes follow the order of all requests so far, not those still waiting.
  creation_backgrounds.emplace_back();
  return S_OK;
}

HRESULT FakeEnvironment::CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) {
  *options = new FakeControllerOptions;
  // The new object's first reference goes straight to the caller, so no AddRef is needed, unlike
  // in getters that hand out a kept object.
  return S_OK;
}

HRESULT FakeEnvironment::CreateCoreWebView2ControllerWithOptions(
    HWND, ICoreWebView2ControllerOptions* options, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  // The background is read from the options at this moment; changing the options after the call
  // does not alter what was recorded.
  waiting.emplace_back(handler);
  // Only options this environment made are accepted, as the engine's are.
  creation_backgrounds.push_back(static_cast<FakeControllerOptions*>(options)->background);
  return S_OK;
}

void FakeEnvironment::fail_controllers(HRESULT error) {
  // Taking the list out first means that a handler which asks for a controller again joins a fresh
  // list and waits for the next call, instead of being failed in the same round. No controller is
  // made, so nothing is added to made.
  for (auto& handler : std::exchange(waiting, {})) handler->Invoke(error, nullptr);
}

namespace {

class FakeProcessInfo final : public Double<NullICoreWebView2ProcessInfo> {
 public:
  explicit FakeProcessInfo(FakeEnvironment::Process process)
      : Double({IID_ICoreWebView2ProcessInfo}), process_(process) {}
  HRESULT STDMETHODCALLTYPE get_ProcessId(INT32* value) override {
    *value = process_.id;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_PROCESS_KIND* value) override {
    *value = process_.kind;
    return S_OK;
  }

 private:
  FakeEnvironment::Process process_;
};

// Answers to both interfaces because GetCurrent hands it out as the older ICoreWebView2FrameInfo,
// while get_FrameKind belongs to ICoreWebView2FrameInfo2, which the caller has to query for.
class FakeKindOfFrame final : public Double<NullICoreWebView2FrameInfo2> {
 public:
  explicit FakeKindOfFrame(COREWEBVIEW2_FRAME_KIND kind)
      : Double({IID_ICoreWebView2FrameInfo, IID_ICoreWebView2FrameInfo2}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_FrameKind(COREWEBVIEW2_FRAME_KIND* value) override {
    *value = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_FRAME_KIND kind_;
};

// Starts on the first frame, not before it. With two frames, HasCurrent is TRUE at once, the first
// MoveNext gives TRUE, the second gives FALSE, and GetCurrent then fails.
class FakeFrameIterator final : public Double<NullICoreWebView2FrameInfoCollectionIterator> {
 public:
  explicit FakeFrameIterator(std::vector<COREWEBVIEW2_FRAME_KIND> frames)
      : Double({IID_ICoreWebView2FrameInfoCollectionIterator}), frames_(std::move(frames)) {}
  HRESULT STDMETHODCALLTYPE get_HasCurrent(BOOL* value) override {
    *value = at_ < frames_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrent(ICoreWebView2FrameInfo** value) override {
    // The out parameter is left as it was on this path, so callers must look at the result before
    // using it.
    if (at_ >= frames_.size()) return E_INVALIDARG;
    *value = new FakeKindOfFrame(frames_[at_]);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* value) override {
    // Stops one past the last frame, so further calls keep giving FALSE and the index never runs
    // beyond the size.
    if (at_ < frames_.size()) ++at_;
    *value = at_ < frames_.size();
    return S_OK;
  }

 private:
  std::vector<COREWEBVIEW2_FRAME_KIND> frames_;
  std::size_t at_ = 0;
};

class FakeFrameInfos final : public Double<NullICoreWebView2FrameInfoCollection> {
 public:
  explicit FakeFrameInfos(std::vector<COREWEBVIEW2_FRAME_KIND> frames)
      : Double({IID_ICoreWebView2FrameInfoCollection}), frames_(std::move(frames)) {}
  // Each call makes an iterator with its own copy of the frames and its own position, so two walks
  // do not disturb each other.
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2FrameInfoCollectionIterator** value) override {
    *value = new FakeFrameIterator(frames_);
    return S_OK;
  }

 private:
  std::vector<COREWEBVIEW2_FRAME_KIND> frames_;
};

// The middle step of the walk from a collection entry to its process id, kind and frames. Both
// getters build new objects on each call, so callers must compare processes by id, not by pointer.
class FakeProcessExtendedInfo final : public Double<NullICoreWebView2ProcessExtendedInfo> {
 public:
  explicit FakeProcessExtendedInfo(FakeEnvironment::Process process)
      : Double({IID_ICoreWebView2ProcessExtendedInfo}), process_(std::move(process)) {}
  HRESULT STDMETHODCALLTYPE get_ProcessInfo(ICoreWebView2ProcessInfo** value) override {
    *value = new FakeProcessInfo(process_);
    return S_OK;
  }
  // Null for a process that is no renderer or runs no frame, as the
  // reference says.
  HRESULT STDMETHODCALLTYPE get_AssociatedFrameInfos(ICoreWebView2FrameInfoCollection** value) override {
    *value = process_.kind == COREWEBVIEW2_PROCESS_KIND_RENDERER && !process_.frames.empty()
                 ? new FakeFrameInfos(process_.frames)
                 : nullptr;
    return S_OK;
  }

 private:
  FakeEnvironment::Process process_;
};

class FakeProcessExtendedInfos final : public Double<NullICoreWebView2ProcessExtendedInfoCollection> {
 public:
  explicit FakeProcessExtendedInfos(std::vector<FakeEnvironment::Process> processes)
      : Double({IID_ICoreWebView2ProcessExtendedInfoCollection}), processes_(std::move(processes)) {}
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    *value = static_cast<UINT32>(processes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ProcessExtendedInfo** value) override {
    // The valid indexes run from 0 to get_Count minus 1; past them the out parameter is not
    // written.
    if (index >= processes_.size()) return E_INVALIDARG;
    *value = new FakeProcessExtendedInfo(processes_[index]);
    return S_OK;
  }

 private:
  std::vector<FakeEnvironment::Process> processes_;
};

}  // namespace

HRESULT FakeEnvironment::GetProcessExtendedInfos(ICoreWebView2GetProcessExtendedInfosCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  // Keeps the handler alive until the answer is given, as the caller may release its own reference
  // once this call returns. The name hides the member list of waiting controller handlers, which
  // is not touched here.
  ComPtr<ICoreWebView2GetProcessExtendedInfosCompletedHandler> waiting(handler);
  // The list is copied now, so changes a test makes to processes before the handler runs do not
  // show in this answer.
  auto listed = ComPtr<ICoreWebView2ProcessExtendedInfoCollection>::adopt(new FakeProcessExtendedInfos(processes));
  win32::run_later(std::chrono::milliseconds(0), [waiting, listed] { waiting->Invoke(S_OK, listed.get()); });
  return S_OK;
}

void FakeEnvironment::end_browser_process() {
  // All views of an environment share one browser process, so its end is reported to every
  // controller made so far that is not closed. Creations still waiting hear nothing; a test ends
  // those with fail_controllers.
  for (const auto& controller : made) {
    if (controller->closed) continue;
    controller->view->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  }
}

HRESULT FakeEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR, LPCWSTR headers,
                                                   ICoreWebView2WebResourceResponse** response) {
  // Here made is the response, hiding the environment's member list of controllers. The status
  // text, the unnamed parameter, is not kept.
  auto made = ComPtr<FakeResponse>::adopt(new FakeResponse);
  made->status = status;
  made->headers = headers ? headers : L"";
  if (content) {
    char chunk[256];
    // The stream is read from its current position until a read brings no bytes. The count has to
    // be tested as well as the result, since a stream may report its end with S_FALSE, which
    // passes SUCCEEDED. A body of 600 bytes arrives as 256, 256 and 88, and then a read of 0 ends
    // the loop.
    ULONG read = 0;
    while (SUCCEEDED(content->Read(chunk, sizeof chunk, &read)) && read > 0) made->body.append(chunk, read);
  }
  // request_resource tells from the growth of this list whether a request was answered with a new
  // response.
  responses.push_back(made);
  *response = made.get();
  made->AddRef();
  return S_OK;
}

std::vector<ComPtr<FakeController>> FakeEnvironment::complete_controllers() {
  std::vector<ComPtr<FakeController>> completed;
  // As in fail_controllers, the list is taken out first: a controller asked for from inside a
  // handler is not completed in this round.
  for (auto& handler : std::exchange(waiting, {})) {
    auto controller = ComPtr<FakeController>::adopt(new FakeController);
    // Stored before the handler runs, so end_browser_process can already reach this controller if
    // it is called from there. The member made gathers all rounds, the returned list just this
    // one.
    made.push_back(controller);
    // The controller keeps its own copy because press later applies the same gaps to the key
    // arguments it makes.
    controller->runtime_lacks = runtime_lacks;
    for (const IID& lacking : runtime_lacks) {
      // The gaps must be in place before Invoke, because the handler may query for newer
      // interfaces as soon as it gets the controller.
      controller->lack(lacking);
      controller->view->lack(lacking);
      controller->view->settings->lack(lacking);
    }
    handler->Invoke(S_OK, controller.get());
    completed.push_back(controller);
  }
  return completed;
}

ComPtr<ICoreWebView2WebResourceResponse> FakeWebView::request(const std::wstring& uri, RequestFrom from) {
  const auto caught = [&](const ResourceFilter& filter) {
    const bool any = filter.uri.ends_with(L"*");
    const std::wstring_view stem(filter.uri.data(), filter.uri.size() - (any ? 1 : 0));
    const bool matches = any ? uri.starts_with(stem) : uri == stem;
    // A request from the page passes with any filter. One from elsewhere needs a filter registered
    // with source kinds that include the document bit, so a filter without kinds does not catch
    // it.
    const bool of_source = from == RequestFrom::Page ||
                           (filter.kinds && (*filter.kinds & COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT));
    return matches && of_source;
  };
  // Without a handler or a matching filter the handler is not called at all. The null result looks
  // the same as that of a handler which set no response.
  if (!on_resource || std::ranges::none_of(resource_filters, caught)) return {};
  const auto args = ComPtr<FakeResourceRequested>::adopt(new FakeResourceRequested(uri));
  on_resource->Invoke(this, args.get());
  return args->response;
}

ComPtr<FakeResponse> request_resource(FakeWebView& view, FakeEnvironment& environment, const std::wstring& uri,
                                      RequestFrom from) {
  const std::size_t before = environment.responses.size();
  // The second test rejects an answer that made no new response in this environment, such as one
  // built earlier and used again. Otherwise the last response made is taken as the answer, so a
  // handler is expected to make one per request.
  if (!view.request(uri, from) || environment.responses.size() == before) return {};
  return environment.responses.back();
}

// Filling the window does not load the page yet: the load is stored in the deferral's then step,
// and its response is written through first_response. That step captures copies of the view, the
// address and the result slot rather than this request, so it does not depend on the request still
// being there.
HRESULT FakeNewWindowRequest::put_NewWindow(ICoreWebView2* view) {
  new_window = view;
  // Notes whether the deferral had already been completed when the view arrived, so a test can
  // check the order of the two.
  completed_when_filled = deferral->completed;
  // The tests hand over only views of theirs.
  const auto filled = ComPtr<FakeWebView>(static_cast<FakeWebView*>(view));
  filled->become_new_window();
  // Let go, the engine loads the requested page in the view it was given.
  deferral->then = [filled, uri = uri, first = first_response] { *first = filled->request(uri, RequestFrom::Page); };
  return S_OK;
}

ComPtr<FakePermissionRequest> FakeWebView::ask_permission(COREWEBVIEW2_PERMISSION_KIND kind) {
  auto asked = ComPtr<FakePermissionRequest>::adopt(new FakePermissionRequest(kind));
  // The handler's decision is left on the request, which the caller gets back. With no handler it
  // comes back as it was made.
  if (on_permission) on_permission->Invoke(this, asked.get());
  return asked;
}

HRESULT FakeRequestHeaders::Contains(LPCWSTR name, BOOL* value) {
  *value = FALSE;
  for (const auto& [header, _] : headers) {
    // HTTP header names ignore case, so "accept" finds "Accept". An absent name is a success with
    // FALSE here, but an error in GetHeader.
    if (_wcsicmp(header.c_str(), name) == 0) *value = TRUE;
  }
  return S_OK;
}

HRESULT FakeRequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  // If a name is stored more than once, the first entry in stored order wins.
  for (const auto& [header, content] : headers) {
    if (_wcsicmp(header.c_str(), name) != 0) continue;
    *value = co_task_copy(content);
    return S_OK;
  }
  *value = nullptr;
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT FakeNavigation::get_Uri(LPWSTR* value) {
  *value = co_task_copy(uri);
  return S_OK;
}

FakeScriptDialog::FakeScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring message, std::wstring default_text)
    : Double({IID_ICoreWebView2ScriptDialogOpeningEventArgs}),
      kind(kind),
      message(std::move(message)),
      default_text(std::move(default_text)) {}

HRESULT FakeScriptDialog::get_Message(LPWSTR* value) {
  *value = co_task_copy(message);
  return S_OK;
}

HRESULT FakeScriptDialog::get_DefaultText(LPWSTR* value) {
  *value = co_task_copy(default_text);
  return S_OK;
}

// Which page asked is what a page could not forge, but not which frame: the
// doubles report the top page for every dialog.
HRESULT FakeScriptDialog::get_Uri(LPWSTR* value) {
  *value = co_task_copy(L"https://tavoru.com.br/");
  return S_OK;
}

HRESULT FakeScriptDialog::GetDeferral(ICoreWebView2Deferral** value) {
  // Made on the first request and shared by later ones. If the handler never asks, the deferral
  // stays null, which tells a test that the dialog was dealt with inside the handler.
  if (!deferral) deferral = ComPtr<FakeDeferral>::adopt(new FakeDeferral);
  *value = deferral.get();
  deferral->AddRef();
  return S_OK;
}

HRESULT FakeDownloadOperation::get_Uri(LPWSTR* value) {
  *value = co_task_copy(uri);
  return S_OK;
}

HRESULT FakeDownloadStarting::get_ResultFilePath(LPWSTR* value) {
  *value = co_task_copy(result_path);
  return S_OK;
}

namespace {

// A failed process as the engine reports it, with why it failed (Microsoft's
// reference, ICoreWebView2ProcessFailedEventArgs2::get_Reason;
// learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2processfailedeventargs2).
class FakeProcessFailed final : public Double<NullICoreWebView2ProcessFailedEventArgs2> {
 public:
  // Registered under both interfaces: the event delivers the older type, and the handler queries
  // for the newer one to reach get_Reason.
  FakeProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, COREWEBVIEW2_PROCESS_FAILED_REASON reason)
      : Double({IID_ICoreWebView2ProcessFailedEventArgs, IID_ICoreWebView2ProcessFailedEventArgs2}),
        kind_(kind),
        reason_(reason) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override {
    *value = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* value) override {
    *value = reason_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
  COREWEBVIEW2_PROCESS_FAILED_REASON reason_;
};

}  // namespace

HRESULT FakeWebView::get_Source(LPWSTR* value) {
  *value = co_task_copy(source);
  return S_OK;
}

ComPtr<FakeNavigation> FakeWebView::start_navigation(const std::wstring& uri, bool user, bool redirected, UINT64 id,
                                                     bool frame) {
  // The values fill NavigationStart by position, so their order must match its fields. The kind is
  // not given and keeps that struct's default.
  return start_navigation({uri, user, redirected, id, frame});
}

ComPtr<FakeNavigation> FakeWebView::start_navigation(const NavigationStart& start) {
  // Going back or forward does not count as the user's doing, even when the test sets user. A
  // running script overrides that: user true with a history move gives false when no script is
  // held, and true while one is.
  const bool history = start.kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD;
  const bool user = (start.user && !history) || !running_scripts.empty();
  auto navigation =
      ComPtr<FakeNavigation>::adopt(new FakeNavigation(start.uri, user, start.redirected, start.id, start.kind));
  // Logged before the handler runs, so whatever the handler makes the view log comes after the
  // request that caused it. The entry is written even when no handler is set.
  log.push_back(L"request " + start.uri);
  // A navigation inside a frame goes to its own handler, so on_navigation sees those of the page
  // alone.
  const auto& handler = start.frame ? on_frame_navigation : on_navigation;
  if (handler) handler->Invoke(this, navigation.get());
  return navigation;
}

ComPtr<FakeScriptDialog> FakeWebView::open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::wstring& message,
                                                  const std::wstring& default_text) {
  auto dialog = ComPtr<FakeScriptDialog>::adopt(new FakeScriptDialog(kind, message, default_text));
  // If the handler took a deferral, the dialog may still be unanswered when this returns; the
  // caller holds the same object and sees the answer once it comes.
  if (on_dialog) on_dialog->Invoke(this, dialog.get());
  return dialog;
}

ComPtr<FakeDownloadStarting> FakeWebView::start_download(const std::wstring& uri, const std::wstring& engine_path) {
  auto download = ComPtr<FakeDownloadStarting>::adopt(new FakeDownloadStarting(uri, engine_path));
  if (on_download) on_download->Invoke(this, download.get());
  return download;
}

void FakeWebView::fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                               std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason) {
  // A process that stops answering is reported so ("This only applies to the
  // main frame's render process"); one that ends, crashed unless told.
  const auto why = reason.value_or(kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE
                                       ? COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE
                                       : COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
  const auto failed = ComPtr<FakeProcessFailed>::adopt(new FakeProcessFailed(kind, why));
  const auto handlers = on_process_failed;  // a handler may add more
  // Handlers added during this round hear of the next failure, not this one. All are given the
  // same arguments object.
  for (const auto& handler : handlers) handler->Invoke(this, failed.get());
}

void FakeWebView::change_title(const std::wstring& new_title) {
  // The title must change before the event, which carries no arguments: the handler has to read
  // the new title from the view.
  title = new_title;
  if (on_title) on_title->Invoke(this, nullptr);
}

void FakeWebView::request_close() {
  // Only tells the handler that the page wants to close. Nothing is closed here, so the handler
  // decides what becomes of the view.
  if (on_close_requested) on_close_requested->Invoke(this, nullptr);
}

namespace {

class FakeContentLoading final : public Double<NullICoreWebView2ContentLoadingEventArgs> {
 public:
  explicit FakeContentLoading(UINT64 id) : Double({IID_ICoreWebView2ContentLoadingEventArgs}), id_(id) {}
  // Content is reported as an ordinary page, whatever complete_navigation is later told about the
  // outcome.
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }

 private:
  UINT64 id_;
};

}  // namespace

void FakeWebView::load_new_document(UINT64 id) {
  // The id is what links this event to a navigation. Nothing checks it, so a test must pass the
  // one it gave to start_navigation if the two belong together.
  const auto args = ComPtr<FakeContentLoading>::adopt(new FakeContentLoading(id));
  if (on_loading) on_loading->Invoke(this, args.get());
}

void FakeWebView::change_source(const std::wstring& uri) {
  // Set before the event, whose arguments are null, so that a handler calling get_Source reads the
  // new address.
  source = uri;
  if (on_source_changed) on_source_changed->Invoke(this, nullptr);
}

namespace {

// The interface list depends on whether there is a status, and both branches spell out the vector
// type because a conditional needs one common type. The stored status falls back to 0, but without
// a status the newer interface that reads it is not listed.
class FakeNavigationCompleted final : public Double<NullICoreWebView2NavigationCompletedEventArgs2> {
 public:
  // Without a status, the arguments of a runtime older than ICoreWebView2NavigationCompletedEventArgs2.
  FakeNavigationCompleted(bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status, std::optional<int> http_status,
                          UINT64 id)
      : Double(http_status ? std::vector<IID>{IID_ICoreWebView2NavigationCompletedEventArgs,
                                              IID_ICoreWebView2NavigationCompletedEventArgs2}
                           : std::vector<IID>{IID_ICoreWebView2NavigationCompletedEventArgs}),
        succeeded_(succeeded),
        status_(status),
        http_status_(http_status.value_or(0)),
        id_(id) {}
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    *value = succeeded_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override {
    *value = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* value) override {
    *value = http_status_;
    return S_OK;
  }

 private:
  bool succeeded_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
  int http_status_;
  UINT64 id_;
};

}  // namespace

void FakeWebView::complete_navigation(bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                      std::optional<int> http_status, UINT64 id) {
  // Success, error status and HTTP status are passed through as given, none derived from another,
  // so a test must choose a combination that makes sense, such as a failure together with 404.
  const auto args =
      ComPtr<FakeNavigationCompleted>::adopt(new FakeNavigationCompleted(succeeded, status, http_status, id));
  if (on_navigation_completed) on_navigation_completed->Invoke(this, args.get());
}

ComPtr<FakeKeyPress> FakeController::press(UINT key) {
  // The accelerator setting is read at the time of the key press, so a change made after the
  // controller was created takes effect.
  auto press = ComPtr<FakeKeyPress>::adopt(new FakeKeyPress(key, view->settings->browser_accelerator_keys));
  // Applied before the handler runs, so its queries on the key arguments fail just as they would
  // on the older runtime being played.
  for (const IID& lacking : runtime_lacks) press->lack(lacking);
  if (on_key) on_key->Invoke(this, press.get());
  return press;
}

FakeMenuItem::FakeMenuItem(std::wstring name, ComPtr<FakeMenuItems> children)
    : Double({IID_ICoreWebView2ContextMenuItem}), name(std::move(name)), children(std::move(children)) {}

HRESULT FakeMenuItem::get_Children(ICoreWebView2ContextMenuItemCollection** value) {
  *value = children.get();
  // An item without a submenu gives a null collection and still S_OK, so callers must test the
  // pointer, not the result.
  if (children) children->AddRef();
  return S_OK;
}

FakeMenuItems::FakeMenuItems(const std::vector<std::wstring>& names) : Double({IID_ICoreWebView2ContextMenuItemCollection}) {
  for (const std::wstring& name : names) {
    const auto open = name.find(L'{');
    if (open == std::wstring::npos) {
      items.push_back(ComPtr<FakeMenuItem>::adopt(new FakeMenuItem(name, nullptr)));
      continue;
    }
    std::vector<std::wstring> children;
    // Drops the brace and the last character, which is taken to be the closing brace. For
    // "More{Cut,Copy}" the brace is at 4 and the size is 14, so 8 characters from index 5 give
    // "Cut,Copy".
    std::wstring inner = name.substr(open + 1, name.size() - open - 2);
    // With "Cut,Copy" the first pass takes "Cut" and moves to 4; the second finds no comma, takes
    // up to 8 and moves to 9, which ends the loop. Because the test is <=, text after a final
    // comma counts as one more, empty name, and empty braces give a submenu with one nameless
    // item.
    for (std::size_t start = 0; start <= inner.size();) {
      const auto comma = std::min(inner.find(L',', start), inner.size());
      children.push_back(inner.substr(start, comma - start));
      start = comma + 1;
    }
    // Child names go through this same constructor, so "A{B{C}}" nests twice. Commas are split
    // without regard to inner braces, so an inner submenu written this way can have just one item.
    const auto submenu = ComPtr<FakeMenuItems>::adopt(new FakeMenuItems(children));
    items.push_back(ComPtr<FakeMenuItem>::adopt(new FakeMenuItem(name.substr(0, open), submenu)));
  }
}

HRESULT FakeMenuItems::GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) {
  if (index >= items.size()) return E_INVALIDARG;
  *value = items[index].get();
  items[index]->AddRef();
  return S_OK;
}

// Writes the menu back in the notation the constructor reads, going down into submenus, so a test
// can compare the menu after the handler with the plain text it put in.
std::vector<std::wstring> FakeMenuItems::names() const {
  std::vector<std::wstring> listed;
  for (const auto& item : items) {
    if (!item->children) {
      listed.push_back(item->name);
      continue;
    }
    std::wstring children;
    for (const std::wstring& child : item->children->names()) children += (children.empty() ? L"" : L",") + child;
    listed.push_back(item->name + L"{" + children + L"}");
  }
  return listed;
}

std::vector<std::wstring> FakeWebView::right_click(const std::vector<std::wstring>& items) {
  // With context menus turned off in the settings no event is raised, and the empty result means
  // that no menu was shown.
  if (!settings->context_menus) return {};
  const auto request = ComPtr<FakeContextMenuRequest>::adopt(
      new FakeContextMenuRequest(ComPtr<FakeMenuItems>::adopt(new FakeMenuItems(items))));
  if (on_context_menu) on_context_menu->Invoke(this, request.get());
  // The names are read after the handler has run, from the request's own items, so entries it
  // removed or added show in the result. Without a handler the menu comes back as given.
  return request->items->names();
}

}  // namespace tavoru::win32::webview2::testing
