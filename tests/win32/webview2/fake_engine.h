#pragma once

// Test doubles of the WebView2 SDK's COM interfaces: an environment whose
// controllers complete when the test says so, and a web view, frames and
// event arguments that record what the code under test did to them and let
// the test raise the engine's events.

#include <objbase.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/co_task_string.h"
#include "webview2_null_doubles.h"

namespace tavoru::win32::webview2::testing {

// Reference counting and QueryInterface over a null double: `Null` is the
// most derived interface, `Answered` the IIDs it answers (its chain).
template <class Null>
class Double : public Null {
 public:
  explicit Double(std::vector<IID> answered) : answered_(std::move(answered)) {}
  virtual ~Double() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID& answered : answered_) known = known || IsEqualIID(iid, answered);
    if (!known) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // As an older runtime, which lacks the interface.
  void lack(REFIID iid) { std::erase_if(answered_, [&](const IID& answered) { return IsEqualIID(answered, iid); }); }

 private:
  std::vector<IID> answered_;
  ULONG references_ = 1;
};

class FakeSettings final : public Double<NullICoreWebView2Settings9> {
 public:
  FakeSettings()
      : Double({IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2, IID_ICoreWebView2Settings3,
                IID_ICoreWebView2Settings4, IID_ICoreWebView2Settings5, IID_ICoreWebView2Settings6,
                IID_ICoreWebView2Settings7, IID_ICoreWebView2Settings8, IID_ICoreWebView2Settings9}) {}
  // ICoreWebView2Settings9 (runtime 1.0.2420.47): the page's `app-region:
  // drag` areas act as the window's title bar from the next navigation on.
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL enabled) override {
    non_client_regions = enabled;
    return S_OK;
  }
  BOOL non_client_regions = FALSE;  // the reference's default
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) override {
    web_messages = enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) override {
    default_dialogs = enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override {
    context_menus = enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) override {
    browser_accelerator_keys = enabled;
    return S_OK;
  }
  BOOL web_messages = FALSE;
  BOOL default_dialogs = TRUE;
  // The engine's defaults (Microsoft's reference, ICoreWebView2Settings and
  // ICoreWebView2Settings3): its menu and its browser keys are on.
  BOOL context_menus = TRUE;
  BOOL browser_accelerator_keys = TRUE;
};

// A frame of the page. The engine tracks a frame's own child frames only
// while something listens to that frame's FrameCreated (Microsoft's
// reference, ICoreWebView2Frame7::add_FrameCreated: "raised when a new direct
// descendant iframe is created"; the view's FrameCreated reports only the
// page's own children).
class FakeFrame final : public Double<NullICoreWebView2Frame7> {
 public:
  FakeFrame()
      : Double({IID_ICoreWebView2Frame, IID_ICoreWebView2Frame2, IID_ICoreWebView2Frame3, IID_ICoreWebView2Frame4,
                IID_ICoreWebView2Frame5, IID_ICoreWebView2Frame6, IID_ICoreWebView2Frame7}) {}
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameChildFrameCreatedEventHandler* handler,
                                             EventRegistrationToken*) override {
    on_child = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken*) override {
    on_message = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2FrameContentLoadingEventHandler* handler,
                                               EventRegistrationToken*) override {
    on_loading = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    posted.emplace_back(json);
    return S_OK;
  }
  // The frame's document sends `json`; the engine reports it from `source`.
  void send(const std::wstring& source, const std::wstring& json);
  void load_new_document() {
    if (on_loading) on_loading->Invoke(this, nullptr);
  }
  // A frame appears inside this one; nobody hears of it unless this frame's
  // FrameCreated is listened to.
  ComPtr<FakeFrame> add_frame();

  ComPtr<ICoreWebView2FrameWebMessageReceivedEventHandler> on_message;
  ComPtr<ICoreWebView2FrameContentLoadingEventHandler> on_loading;
  ComPtr<ICoreWebView2FrameChildFrameCreatedEventHandler> on_child;
  std::vector<std::wstring> posted;
};

class FakeDeferral final : public Double<NullICoreWebView2Deferral> {
 public:
  FakeDeferral() : Double({IID_ICoreWebView2Deferral}) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completed;
    if (const auto resume = std::exchange(then, nullptr)) resume();
    return S_OK;
  }
  int completed = 0;
  std::function<void()> then;  // what the engine goes on with once let go
};

// A navigation request's headers, as the engine shows them to the host: read
// only (ICoreWebView2HttpRequestHeaders, "It is possible to modify the HTTP
// request from a WebResourceRequested event, but not from a
// NavigationStarting event"; learn.microsoft.com/microsoft-edge/webview2/
// reference/win32/icorewebview2httprequestheaders). Names match in any case,
// as HTTP's do.
class FakeRequestHeaders final : public Double<NullICoreWebView2HttpRequestHeaders> {
 public:
  explicit FakeRequestHeaders(std::vector<std::pair<std::wstring, std::wstring>> headers)
      : Double({IID_ICoreWebView2HttpRequestHeaders}), headers(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;
  // The reference does not say what a missing name gives: here a failure,
  // so that nothing relies on an empty answer.
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_ACCESSDENIED; }
  std::vector<std::pair<std::wstring, std::wstring>> headers;
};

// A navigation the engine asks about, of the page or of a frame. Its
// request headers never hold a Referer, though the reference says they are
// the request's (WebView2Feedback #4766: "args.Request.Headers never has
// Referer header", for NavigationStarting and FrameNavigationStarting alike),
// and a move through the history is not the user's even where the user
// asked for it (#402). Cancelling it does not take back a request that has
// gone out already (#4765: the event may be raised after the request was
// sent).
class FakeNavigation final : public Double<NullICoreWebView2NavigationStartingEventArgs3> {
 public:
  FakeNavigation(std::wstring uri, bool user, bool redirected, UINT64 id,
                 COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT)
      : Double({IID_ICoreWebView2NavigationStartingEventArgs, IID_ICoreWebView2NavigationStartingEventArgs2,
                IID_ICoreWebView2NavigationStartingEventArgs3}),
        uri(std::move(uri)), user(user), redirected(redirected), id(id), kind(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** value) override {
    *value = headers.get();
    headers->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = user ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    *value = redirected ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    *value = id;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* value) override {
    *value = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value;
    return S_OK;
  }
  std::wstring uri;
  bool user;
  bool redirected;
  UINT64 id;
  COREWEBVIEW2_NAVIGATION_KIND kind;
  BOOL cancelled = FALSE;
  ComPtr<FakeRequestHeaders> headers = ComPtr<FakeRequestHeaders>::adopt(new FakeRequestHeaders({}));
};

// What the engine tells of one navigation it asks about: never who started
// it.
struct NavigationStart {
  std::wstring uri;
  bool user = false;
  bool redirected = false;
  UINT64 id = 0;
  bool frame = false;
  COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
};

// A script dialog a page opens.
class FakeScriptDialog final : public Double<NullICoreWebView2ScriptDialogOpeningEventArgs> {
 public:
  FakeScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring message, std::wstring default_text = {});
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* value) override {
    *value = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE Accept() override {
    ++accepted;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR value) override {
    result_text = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
  std::wstring message;
  std::wstring default_text;
  int accepted = 0;
  std::optional<std::wstring> result_text;
  ComPtr<FakeDeferral> deferral;  // once the code under test took one
};

// A download as the engine runs it.
class FakeDownloadOperation final : public Double<NullICoreWebView2DownloadOperation> {
 public:
  explicit FakeDownloadOperation(std::wstring uri) : Double({IID_ICoreWebView2DownloadOperation}), uri(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* value) override {
    *value = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                             EventRegistrationToken*) override {
    on_state = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* handler,
                                                     EventRegistrationToken*) override {
    on_bytes = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* value) override {
    *value = received;
    return S_OK;
  }
  // Unknown, as for a server that names no length.
  HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* value) override {
    *value = 0;
    return S_OK;
  }
  // The engine stops it and reports it interrupted later, as the test says.
  HRESULT STDMETHODCALLTYPE Cancel() override {
    cancel_asked = true;
    return S_OK;
  }
  // The download ends (or is interrupted); the engine says so.
  void end(COREWEBVIEW2_DOWNLOAD_STATE ended) {
    state = ended;
    if (on_state) on_state->Invoke(this, nullptr);
  }
  // The file has grown to `bytes`.
  void receive(INT64 bytes) {
    received = bytes;
    if (on_bytes) on_bytes->Invoke(this, nullptr);
  }
  std::wstring uri;
  COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  ComPtr<ICoreWebView2StateChangedEventHandler> on_state;
  ComPtr<ICoreWebView2BytesReceivedChangedEventHandler> on_bytes;
  INT64 received = 0;
  bool cancel_asked = false;
};

class FakeDownloadStarting final : public Double<NullICoreWebView2DownloadStartingEventArgs> {
 public:
  FakeDownloadStarting(std::wstring uri, std::wstring engine_path)
      : Double({IID_ICoreWebView2DownloadStartingEventArgs}),
        operation(ComPtr<FakeDownloadOperation>::adopt(new FakeDownloadOperation(std::move(uri)))),
        result_path(std::move(engine_path)) {}
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** value) override {
    *value = operation.get();
    operation->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override {
    result_path = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  ComPtr<FakeDownloadOperation> operation;
  std::wstring result_path;
  BOOL cancelled = FALSE;
  BOOL handled = FALSE;
};

// A resource filter the code under test added; no source kinds: the older
// two-argument form.
struct ResourceFilter {
  std::wstring uri;
  std::optional<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS> kinds;
  bool operator==(const ResourceFilter&) const = default;
};

// Where a resource request comes from: the page's own document or a frame of
// another origin in it.
enum class RequestFrom { Page, ForeignFrame };

// The engine's context menu: its items, by their names (Microsoft's
// reference, ICoreWebView2ContextMenuItem::get_Name), submenus with theirs.
class FakeMenuItems;
class FakeMenuItem final : public Double<NullICoreWebView2ContextMenuItem> {
 public:
  FakeMenuItem(std::wstring name, ComPtr<FakeMenuItems> children);
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override {
    *value = co_task_copy(name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) override {
    *value = children ? COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU : COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
    return S_OK;
  }
  // Null for an item that is no submenu (get_Children's reference).
  HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** value) override;
  std::wstring name;
  ComPtr<FakeMenuItems> children;
};

class FakeMenuItems final : public Double<NullICoreWebView2ContextMenuItemCollection> {
 public:
  // Each name, "name{child,child}" for a submenu, one level deep.
  explicit FakeMenuItems(const std::vector<std::wstring>& names);
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    *value = static_cast<UINT32>(items.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) override;
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override {
    if (index >= items.size()) return E_INVALIDARG;
    items.erase(items.begin() + index);
    return S_OK;
  }
  // The names again, as the menu now has them.
  std::vector<std::wstring> names() const;
  std::vector<ComPtr<FakeMenuItem>> items;
};

class FakeContextMenuRequest final : public Double<NullICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  explicit FakeContextMenuRequest(ComPtr<FakeMenuItems> items)
      : Double({IID_ICoreWebView2ContextMenuRequestedEventArgs}), items(std::move(items)) {}
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) override {
    *value = items.get();
    items->AddRef();
    return S_OK;
  }
  ComPtr<FakeMenuItems> items;
};

// A permission a page asks for (camera, microphone, location, ...).
class FakePermissionRequest final : public Double<NullICoreWebView2PermissionRequestedEventArgs> {
 public:
  explicit FakePermissionRequest(COREWEBVIEW2_PERMISSION_KIND kind)
      : Double({IID_ICoreWebView2PermissionRequestedEventArgs}), kind(kind) {}
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) override {
    *value = kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
    *value = co_task_copy(L"https://anuncios.example/");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
    state = value;
    return S_OK;
  }
  COREWEBVIEW2_PERMISSION_KIND kind;
  // Left at DEFAULT, the engine shows its own prompt (Microsoft's reference,
  // COREWEBVIEW2_PERMISSION_STATE).
  COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

class FakeNewWindowRequest;

class FakeWebView final : public Double<NullICoreWebView2_22> {
 public:
  FakeWebView()
      : Double({IID_ICoreWebView2, IID_ICoreWebView2_2, IID_ICoreWebView2_3, IID_ICoreWebView2_4, IID_ICoreWebView2_5,
                IID_ICoreWebView2_6, IID_ICoreWebView2_7, IID_ICoreWebView2_8, IID_ICoreWebView2_9,
                IID_ICoreWebView2_10, IID_ICoreWebView2_11, IID_ICoreWebView2_12, IID_ICoreWebView2_13,
                IID_ICoreWebView2_14, IID_ICoreWebView2_15, IID_ICoreWebView2_16, IID_ICoreWebView2_17,
                IID_ICoreWebView2_18, IID_ICoreWebView2_19, IID_ICoreWebView2_20, IID_ICoreWebView2_21,
                IID_ICoreWebView2_22}) {}
  // "interface ICoreWebView2_19" (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2_19):
  // the level is a best-effort request that returns at once,
  // and the page's scripts keep running whatever it is.
  HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) override {
    memory_target = level;
    visibility_log.push_back(level == COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW ? L"memory low" : L"memory normal");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL* level) override {
    *level = memory_target;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** value) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  // The script runs, and its completion is reported, at once unless the
  // test holds scripts; while one runs, every navigation the engine reports
  // reads as the user's (WebView2Feedback #3255: IsUserInitiated "is set to
  // true" for what a page does while ExecuteScriptAsync runs).
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler*) override;
  // Scripts held so far finish now.
  void finish_scripts();
  // The page asks for a new window, the user's doing or not.
  void ask_new_window(FakeNewWindowRequest& request, bool user);
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) override {
    *value = can_go_back ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GoBack() override {
    log.push_back(L"back");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    posted.emplace_back(json);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken*) override {
    on_message = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                             EventRegistrationToken*) override {
    on_frame = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                               EventRegistrationToken*) override {
    on_loading = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken*) override {
    on_new_window = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken*) override {
    on_resource = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    resource_filters.push_back({uri, std::nullopt});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    resource_filters.push_back({uri, kinds});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                    EventRegistrationToken*) override {
    on_permission = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                                     EventRegistrationToken*) override {
    on_context_menu = handler;
    return S_OK;
  }
  // A right click where the engine would show `items`: what the menu then
  // shows (nothing with the default menus off, Microsoft's reference,
  // ICoreWebView2Settings::put_AreDefaultContextMenusEnabled).
  std::vector<std::wstring> right_click(const std::vector<std::wstring>& items);
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                     EventRegistrationToken*) override {
    on_title = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* value) override {
    *value = co_task_copy(title);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                                     EventRegistrationToken*) override {
    on_close_requested = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                              EventRegistrationToken*) override {
    on_source_changed = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventRegistrationToken*) override {
    on_navigation_completed = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken*) override {
    on_navigation = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken*) override {
    on_frame_navigation = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                                    EventRegistrationToken*) override {
    on_dialog = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken*) override {
    on_process_failed.emplace_back(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                 EventRegistrationToken*) override {
    on_download = handler;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override;
  // "The origin of the new page is about:blank" (ICoreWebView2::NavigateToString,
  // learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2):
  // once the test commits it (change_source), the view's Source says so.
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override {
    log.push_back(L"string");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    log.push_back(L"reload");
    return S_OK;
  }

  // The top document sends `json`; the engine reports it from `source`.
  void send(const std::wstring& source, const std::wstring& json);
  // A child frame appears in the page.
  ComPtr<FakeFrame> add_frame();
  // The page's new document is about to load, for navigation `id`
  // (ICoreWebView2ContentLoadingEventArgs::get_NavigationId); the page
  // script runs in it after this.
  void load_new_document(UINT64 id = 0);
  // The engine raises WebResourceRequested for `uri` as Microsoft's reference
  // says: only for a matching filter, and a filter of the older two-argument
  // form does not catch requests of frames (ICoreWebView2_22 page: the newer
  // filter is what receives "different origin iframes"). Returns the response
  // the handler set.
  ComPtr<ICoreWebView2WebResourceResponse> request(const std::wstring& uri, RequestFrom from);
  // The view is handed to a page's new-window request: what was set up for
  // its web contents before does not reach the new ones (Microsoft's
  // reference, ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow:
  // "WebResourceRequested ... ha[s] to be called after setting NewWindow").
  void become_new_window() {
    resource_filters.clear();
    on_resource.reset();
  }
  ComPtr<FakePermissionRequest> ask_permission(COREWEBVIEW2_PERMISSION_KIND kind);
  // The engine asks about a navigation of the page (or of a frame in it).
  ComPtr<FakeNavigation> start_navigation(const std::wstring& uri, bool user, bool redirected = false,
                                          UINT64 id = 0, bool frame = false);
  ComPtr<FakeNavigation> start_navigation(const NavigationStart& start);
  ComPtr<FakeScriptDialog> open_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::wstring& message,
                                       const std::wstring& default_text = {});
  ComPtr<FakeDownloadStarting> start_download(const std::wstring& uri, const std::wstring& engine_path);
  void fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind,
                    std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason = std::nullopt);
  // The page's document sets its title, asks to close its window, or moves to `uri`.
  void change_title(const std::wstring& new_title);
  void request_close();
  void change_source(const std::wstring& uri);
  // The page's navigation ends; `http_status` 0: no response came; none:
  // a runtime whose arguments do not tell the status.
  void complete_navigation(bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status, std::optional<int> http_status,
                           UINT64 id = 0);

  ComPtr<FakeSettings> settings = ComPtr<FakeSettings>::adopt(new FakeSettings);
  // Everything done to the view, in order: "script", "navigate <uri>", "eval <script>",
  // "string" (a document shown from a string).
  std::vector<std::wstring> log;
  std::vector<std::wstring> document_scripts;
  std::vector<std::wstring> posted;
  std::vector<ResourceFilter> resource_filters;
  ComPtr<ICoreWebView2PermissionRequestedEventHandler> on_permission;
  ComPtr<ICoreWebView2ContextMenuRequestedEventHandler> on_context_menu;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message;
  ComPtr<ICoreWebView2FrameCreatedEventHandler> on_frame;
  ComPtr<ICoreWebView2ContentLoadingEventHandler> on_loading;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window;
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_resource;
  ComPtr<ICoreWebView2NavigationStartingEventHandler> on_navigation;
  ComPtr<ICoreWebView2NavigationStartingEventHandler> on_frame_navigation;
  ComPtr<ICoreWebView2ScriptDialogOpeningEventHandler> on_dialog;
  std::vector<ComPtr<ICoreWebView2ProcessFailedEventHandler>> on_process_failed;
  ComPtr<ICoreWebView2DocumentTitleChangedEventHandler> on_title;
  ComPtr<ICoreWebView2WindowCloseRequestedEventHandler> on_close_requested;
  ComPtr<ICoreWebView2SourceChangedEventHandler> on_source_changed;
  ComPtr<ICoreWebView2NavigationCompletedEventHandler> on_navigation_completed;
  std::wstring title;
  ComPtr<ICoreWebView2DownloadStartingEventHandler> on_download;
  std::wstring source = L"about:blank";  // the page's address, as the engine reports it
  COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL memory_target = COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL;
  // The controller's IsVisible and the view's memory target, in the order set.
  std::vector<std::wstring> visibility_log;
  bool can_go_back = true;
  bool hold_scripts = false;
  std::vector<ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>> running_scripts;
};

// A key press the view has and reports before the page sees it. Handled, it
// goes no further; the engine's browser feature for it runs while
// IsBrowserAcceleratorKeyEnabled is TRUE, whose default is the view's
// AreBrowserAcceleratorKeysEnabled (Microsoft's reference,
// ICoreWebView2AcceleratorKeyPressedEventArgs and ...EventArgs2).
class FakeKeyPress final : public Double<NullICoreWebView2AcceleratorKeyPressedEventArgs2> {
 public:
  FakeKeyPress(UINT key, BOOL browser_keys)
      : Double({IID_ICoreWebView2AcceleratorKeyPressedEventArgs, IID_ICoreWebView2AcceleratorKeyPressedEventArgs2}),
        key(key),
        browser_feature(browser_keys) {}
  HRESULT STDMETHODCALLTYPE put_IsBrowserAcceleratorKeyEnabled(BOOL value) override {
    browser_feature = value;
    return S_OK;
  }
  bool reaches_page() const { return handled == FALSE; }
  bool reaches_engine() const { return handled == FALSE && browser_feature != FALSE; }
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* value) override {
    *value = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* value) override {
    *value = key;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  UINT key;
  BOOL handled = FALSE;
  BOOL browser_feature;
};

class FakeController final : public Double<NullICoreWebView2Controller4> {
 public:
  FakeController()
      : Double({IID_ICoreWebView2Controller, IID_ICoreWebView2Controller2, IID_ICoreWebView2Controller3,
                IID_ICoreWebView2Controller4}) {}
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    external_drop = value;
    return S_OK;
  }
  std::optional<BOOL> external_drop;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                      EventRegistrationToken*) override {
    on_key = handler;
    return S_OK;
  }
  // A key goes down in the view, with the modifiers the thread's keyboard
  // state holds.
  ComPtr<FakeKeyPress> press(UINT key);
  ComPtr<ICoreWebView2AcceleratorKeyPressedEventHandler> on_key;
  std::vector<IID> runtime_lacks;  // of the environment that made it
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** value) override {
    *value = view.get();
    view->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds = value;
    return S_OK;
  }
  RECT bounds{};  // where the view is in its parent's client area
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override {
    view->visibility_log.push_back(value ? L"visible" : L"hidden");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    focus_moves.push_back(reason);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    ++parent_moves;
    return S_OK;
  }
  std::vector<COREWEBVIEW2_MOVE_FOCUS_REASON> focus_moves;
  int parent_moves = 0;
  HRESULT STDMETHODCALLTYPE Close() override {
    closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override {
    background = value;
    return S_OK;
  }
  // As the reference has it, setting the zoom raises no ZoomFactorChanged;
  // zoom_to() is a zoom of the user's (keys, wheel) or of the engine's own
  // (a navigation), which does.
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* value) override {
    *value = zoom;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override {
    zoom = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                  EventRegistrationToken*) override {
    on_zoom = handler;
    return S_OK;
  }
  void zoom_to(double value) {
    zoom = value;
    if (on_zoom) on_zoom->Invoke(this, nullptr);
  }
  double zoom = 1.0;
  ComPtr<ICoreWebView2ZoomFactorChangedEventHandler> on_zoom;
  ComPtr<FakeWebView> view = ComPtr<FakeWebView>::adopt(new FakeWebView);
  std::optional<COREWEBVIEW2_COLOR> background;
  bool closed = false;
};

// A served response, as the code under test made it.
class FakeResponse final : public Double<NullICoreWebView2WebResourceResponse> {
 public:
  FakeResponse() : Double({IID_ICoreWebView2WebResourceResponse}) {}
  int status = 0;
  std::wstring headers;
  std::string body;
};

// The options a view is created with (ICoreWebView2ControllerOptions3).
class FakeControllerOptions final : public Double<NullICoreWebView2ControllerOptions3> {
 public:
  FakeControllerOptions()
      : Double({IID_ICoreWebView2ControllerOptions, IID_ICoreWebView2ControllerOptions2,
                IID_ICoreWebView2ControllerOptions3}) {}
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override {
    background = value;
    return S_OK;
  }
  std::optional<COREWEBVIEW2_COLOR> background;
};

class FakeEnvironment final : public Double<NullICoreWebView2Environment13> {
 public:
  FakeEnvironment()
      : Double({IID_ICoreWebView2Environment, IID_ICoreWebView2Environment2, IID_ICoreWebView2Environment3,
                IID_ICoreWebView2Environment4, IID_ICoreWebView2Environment5, IID_ICoreWebView2Environment6,
                IID_ICoreWebView2Environment7, IID_ICoreWebView2Environment8, IID_ICoreWebView2Environment9,
                IID_ICoreWebView2Environment10, IID_ICoreWebView2Environment11, IID_ICoreWebView2Environment12,
                IID_ICoreWebView2Environment13}) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                      LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  // Every process of the engine but its crash reporter, with the frames
  // each renderer runs, answered later on the UI thread (ICoreWebView2Environment13::GetProcessExtendedInfos;
  // the frames are "a snapshot", with the top document of each view among
  // them: WebView2Feedback #3298, #3675).
  HRESULT STDMETHODCALLTYPE GetProcessExtendedInfos(ICoreWebView2GetProcessExtendedInfosCompletedHandler* handler) override;
  // Completes every controller asked for so far; returns them in order.
  std::vector<ComPtr<FakeController>> complete_controllers();
  // Ends every creation asked for so far with `error` and no controller.
  void fail_controllers(HRESULT error);
  // The browser process ends: every view still open hears of it (the
  // reference's COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: the
  // views are closed then, and only new ones bring the pages back).
  void end_browser_process();

  std::vector<ComPtr<FakeController>> made;  // every controller completed, in order

  std::vector<ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>> waiting;
  // The background colour each creation was given in its options, in order
  // (none: created without options, or no colour in them).
  std::vector<std::optional<COREWEBVIEW2_COLOR>> creation_backgrounds;
  std::vector<ComPtr<FakeResponse>> responses;
  // An older runtime: the controllers, views and settings it makes lack these.
  std::vector<IID> runtime_lacks;
  struct Process {
    INT32 id;
    COREWEBVIEW2_PROCESS_KIND kind;
    // A renderer's frames by kind: MAIN_FRAME for a view's top document.
    std::vector<COREWEBVIEW2_FRAME_KIND> frames;
  };
  std::vector<Process> processes;
};


// The engine's snapshot of a frame (ICoreWebView2FrameInfo).
class FakeFrameInfo final : public Double<NullICoreWebView2FrameInfo> {
 public:
  explicit FakeFrameInfo(std::wstring source) : Double({IID_ICoreWebView2FrameInfo}), source(std::move(source)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    *value = co_task_copy(source);
    return S_OK;
  }
  std::wstring source;
};

// A new-window request from a page. With an `opener`, the engine names the
// frame it came from, as runtimes from 1.0.2151.40 on do
// (ICoreWebView2NewWindowRequestedEventArgs3::get_OriginalSourceFrameInfo,
// "a snapshot of frame information at the time when the new window was
// requested"; learn.microsoft.com/microsoft-edge/webview2/reference/win32/
// icorewebview2newwindowrequestedeventargs3); without, it is an older one
// that answers no such interface.
class FakeNewWindowRequest final : public Double<NullICoreWebView2NewWindowRequestedEventArgs3> {
 public:
  explicit FakeNewWindowRequest(std::wstring uri, std::optional<std::wstring> opener = std::nullopt)
      : Double(opener ? std::vector<IID>{IID_ICoreWebView2NewWindowRequestedEventArgs,
                                          IID_ICoreWebView2NewWindowRequestedEventArgs2,
                                          IID_ICoreWebView2NewWindowRequestedEventArgs3}
                      : std::vector<IID>{IID_ICoreWebView2NewWindowRequestedEventArgs}),
        uri(std::move(uri)), opener(std::move(opener)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override {
    *value = co_task_copy(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** value) override {
    *value = opener ? new FakeFrameInfo(*opener) : nullptr;
    return opener ? S_OK : E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* view) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = user ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
    *value = deferral.get();
    deferral->AddRef();
    return S_OK;
  }
  std::wstring uri;
  std::optional<std::wstring> opener;
  // What the engine reports, which reads true while a script the host runs
  // is running (WebView2Feedback #3255); see FakeWebView::ask_new_window.
  bool user = false;
  ComPtr<FakeDeferral> deferral = ComPtr<FakeDeferral>::adopt(new FakeDeferral);
  int completed_when_filled = -1;
  BOOL handled = FALSE;
  ComPtr<ICoreWebView2> new_window;
  // What the new window's first load got from the handler, once the engine
  // made it (after the deferral completed).
  std::shared_ptr<ComPtr<ICoreWebView2WebResourceResponse>> first_response =
      std::make_shared<ComPtr<ICoreWebView2WebResourceResponse>>();
};

// Asks the view for `uri` as the engine does for a filtered resource; the
// response the handler set, if any.
ComPtr<FakeResponse> request_resource(FakeWebView& view, FakeEnvironment& environment, const std::wstring& uri,
                                      RequestFrom from = RequestFrom::Page);

}  // namespace tavoru::win32::webview2::testing
