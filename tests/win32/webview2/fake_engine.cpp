#include "fake_engine.h"

namespace tavoru::win32::webview2::testing {

namespace {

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
  ComPtr<ICoreWebView2WebResourceResponse> response;

 private:
  ComPtr<FakeRequest> request_;
};

}  // namespace

void FakeFrame::send(const std::wstring& source, const std::wstring& json) {
  const auto message = ComPtr<FakeMessage>::adopt(new FakeMessage(source, json));
  if (on_message) on_message->Invoke(this, message.get());
}

void FakeWebView::send(const std::wstring& source, const std::wstring& json) {
  const auto message = ComPtr<FakeMessage>::adopt(new FakeMessage(source, json));
  if (on_message) on_message->Invoke(this, message.get());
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
  log.push_back(L"navigate " + std::wstring(uri));
  return S_OK;
}

HRESULT FakeWebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  log.push_back(L"eval " + std::wstring(script));
  if (handler) handler->Invoke(S_OK, L"null");
  return S_OK;
}

HRESULT FakeWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  log.push_back(L"script");
  document_scripts.emplace_back(script);
  if (handler) handler->Invoke(S_OK, L"1");
  return S_OK;
}

HRESULT FakeEnvironment::CreateCoreWebView2Controller(HWND,
                                                      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  waiting.emplace_back(handler);
  return S_OK;
}

HRESULT FakeEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR, LPCWSTR headers,
                                                   ICoreWebView2WebResourceResponse** response) {
  auto made = ComPtr<FakeResponse>::adopt(new FakeResponse);
  made->status = status;
  made->headers = headers ? headers : L"";
  if (content) {
    char chunk[256];
    ULONG read = 0;
    while (SUCCEEDED(content->Read(chunk, sizeof chunk, &read)) && read > 0) made->body.append(chunk, read);
  }
  responses.push_back(made);
  *response = made.get();
  made->AddRef();
  return S_OK;
}

std::vector<ComPtr<FakeController>> FakeEnvironment::complete_controllers() {
  std::vector<ComPtr<FakeController>> completed;
  for (auto& handler : std::exchange(waiting, {})) {
    auto controller = ComPtr<FakeController>::adopt(new FakeController);
    handler->Invoke(S_OK, controller.get());
    completed.push_back(controller);
  }
  return completed;
}

ComPtr<FakeResponse> request_resource(FakeWebView& view, FakeEnvironment& environment, const std::wstring& uri) {
  const auto args = ComPtr<FakeResourceRequested>::adopt(new FakeResourceRequested(uri));
  const std::size_t before = environment.responses.size();
  if (view.on_resource) view.on_resource->Invoke(&view, args.get());
  if (!args->response || environment.responses.size() == before) return {};
  return environment.responses.back();
}

HRESULT FakeRequestHeaders::Contains(LPCWSTR name, BOOL* value) {
  *value = FALSE;
  for (const auto& [header, _] : headers) {
    if (_wcsicmp(header.c_str(), name) == 0) *value = TRUE;
  }
  return S_OK;
}

HRESULT FakeRequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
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

class FakeProcessFailed final : public Double<NullICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit FakeProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
      : Double({IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override {
    *value = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

}  // namespace

HRESULT FakeWebView::get_Source(LPWSTR* value) {
  *value = co_task_copy(source);
  return S_OK;
}

ComPtr<FakeNavigation> FakeWebView::start_navigation(const std::wstring& uri, bool user, bool redirected, UINT64 id,
                                                     bool frame) {
  return start_navigation({uri, user, redirected, id, frame, std::nullopt});
}

ComPtr<FakeNavigation> FakeWebView::start_navigation(const NavigationStart& start) {
  auto navigation = ComPtr<FakeNavigation>::adopt(new FakeNavigation(start.uri, start.user, start.redirected, start.id));
  if (start.referrer) navigation->headers->headers.emplace_back(L"Referer", *start.referrer);
  const auto& handler = start.frame ? on_frame_navigation : on_navigation;
  if (handler) handler->Invoke(this, navigation.get());
  return navigation;
}

ComPtr<FakeScriptDialog> FakeWebView::open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::wstring& message,
                                                  const std::wstring& default_text) {
  auto dialog = ComPtr<FakeScriptDialog>::adopt(new FakeScriptDialog(kind, message, default_text));
  if (on_dialog) on_dialog->Invoke(this, dialog.get());
  return dialog;
}

ComPtr<FakeDownloadStarting> FakeWebView::start_download(const std::wstring& uri, const std::wstring& engine_path) {
  auto download = ComPtr<FakeDownloadStarting>::adopt(new FakeDownloadStarting(uri, engine_path));
  if (on_download) on_download->Invoke(this, download.get());
  return download;
}

void FakeWebView::fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  const auto failed = ComPtr<FakeProcessFailed>::adopt(new FakeProcessFailed(kind));
  if (on_process_failed) on_process_failed->Invoke(this, failed.get());
}

}  // namespace tavoru::win32::webview2::testing
