#pragma once

// One window's web view over the SDK's COM interfaces: its controller
// arrives asynchronously, so navigations and scripts asked for before then
// wait, in order. The host wires the page bridge (top document and frames,
// each call tagged with the sender's source as the engine reports it), the
// program's local content, new-window requests, the page's title, and the
// program's rules for where pages go, dialogs, downloads and crashes.
// Everything runs on the UI thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/page_message.h"
#include "platform/win32/webview2/page_watch.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

// A page call from a frame, with the caller the engine reports for it (no
// origin when its document has none of its own); `reply` answers that
// frame's document, and nothing once it has navigated away.
struct FrameCall {
  platform::CallerFrame caller;
  PageMessage message;
  std::function<void(const platform::PageReply&)> reply;
};

// Fills a new-window request with a view of ours (the pop-up's), or declines.
using PopupOpener = std::function<void(ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request)>;

struct ViewSettings {
  bool transparent = false;  // the view draws nothing where the page draws nothing
  bool browser_keys = false;  // the engine's zoom and reload keys
  bool context_menu = true;   // the engine's menu on a right click, without printing and saving
  double zoom = 1.0;          // the page's zoom at creation
  std::function<void(double zoom)> on_zoom_changed;  // each zoom the user sets
  // The page's `app-region: drag` areas act as the window's title bar (a
  // frameless window has no other); on a runtime without that, a band along
  // the window's top edge, outside the view, does (drag_band()).
  bool drag_regions = false;
  // The view answers a page's new-window request (see hand_to_opener()).
  bool for_new_window = false;
  platform::NewWindowHandler on_new_window;   // empty: every request opens a pop-up
  PopupOpener open_popup;                     // carries out an allowed request
  platform::PageHandlers page;  // empty handlers: the engine's defaults
  DialogSetup dialogs;
  std::vector<std::string> dialog_origins;  // frames whose dialogs are told apart
  std::vector<std::string> clipboard_origins;  // frames whose scripts may write the clipboard; empty: any
  std::vector<platform::PageAppMethod> page_app;  // the page's tavoru.app
  std::function<void(FrameCall)> on_call;
  std::function<std::optional<platform::LocalAsset>(std::string_view path)> local_content;
  std::function<void(const std::wstring& title)> on_title;  // empty: the page's title is not taken
  std::function<void()> on_page_close;  // the page called window.close(); empty: nothing happens
  std::function<void(HRESULT)> on_failed;  // the engine could not make the view
  // The engine's browser process is gone and the view with it; restart()
  // makes it anew.
  std::function<void()> on_engine_lost;
  // The top document's navigations as they end (not those that were
  // cancelled), with the address the view was at.
  std::function<void(platform::PageLoadOutcome outcome, const std::wstring& uri)> on_page_load;
};

class WebViewHost : public std::enable_shared_from_this<WebViewHost> {
 public:
  // Starts making the view inside `parent`; it fills the parent's client area.
  static std::shared_ptr<WebViewHost> create(ICoreWebView2Environment* environment, HWND parent,
                                             ViewSettings settings);
  ~WebViewHost();
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  bool ready() const { return static_cast<bool>(webview_); }
  // Runs `use` once the view exists (at once when it does).
  void when_ready(std::function<void(ICoreWebView2&)> use);

  void navigate(const std::string& url);
  void eval(const std::string& script);
  // Shows `html` as the view's document in place of the page shown now; its
  // own load is not reported, and a reload of it loads that page again where
  // the program's rules let it.
  void show_html(const std::string& html);
  // Gives the ready view to the page that asked for a new window; the
  // engine loads the page in it once the request is let go.
  void hand_to_opener(ICoreWebView2NewWindowRequestedEventArgs& request);
  void fit_to_parent();
  // The height, in physical pixels, of the band along the parent's top edge
  // that the view leaves free as a title bar; zero where the page's own
  // regions serve, or none were asked for.
  int drag_band() const;
  // The parent window moved: the engine's own pop-ups (drop-down lists,
  // autofill, input methods) open where it is now.
  void parent_moved();
  void set_visible(bool visible);
  void focus();
  // Makes the view anew on `environment`, after the earlier one could not be
  // made or its engine went away: what waits for the view keeps waiting, and
  // a view that had shown a page loads that page's address again.
  void restart(ComPtr<ICoreWebView2Environment> environment);
  // Ends the view; later calls do nothing.
  void close();

 private:
  struct Private {};

 public:
  WebViewHost(Private, ComPtr<ICoreWebView2Environment> environment, HWND parent, ViewSettings settings);

 private:
  void start();
  HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
  void watch_engine();
  void configure();
  void attach_bridge();
  void watch_frame(ComPtr<ICoreWebView2Frame> frame);
  void serve_local_content();
  void handle_new_windows();
  void watch_page_loads();
  void keep_zoom();
  std::function<void(ICoreWebView2&)> navigation_to(const std::string& url);
  void handle_call(const std::wstring& source, const std::wstring& json, std::function<void(const std::string&)> post,
                   std::shared_ptr<unsigned> generation);
  void flush();
  // Takes a page script's report (see page_report.h) from a document at
  // `source`; false for a message that is none.
  bool take_report(const std::wstring& source, const std::wstring& json, bool top_document);
  // Keeps the view out of sight while the page watch says so.
  void conceal(bool hidden);

  ComPtr<ICoreWebView2Environment> environment_;
  HWND parent_;
  ViewSettings settings_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  std::shared_ptr<PageWatch> watch_;
  std::vector<std::function<void(ICoreWebView2&)>> waiting_;
  bool script_installed_ = false;
  bool concealed_ = false;
  bool closed_ = false;
  bool background_at_creation_ = false;  // the transparent colour came with the controller's options
  bool band_instead_of_regions_ = false;   // drag regions asked for, on a runtime without them
  // Where the page is, or was asked to go: what a view made anew loads.
  std::string address_;
  // Counts the controllers asked for: an answer for an earlier one is stale.
  unsigned attempt_ = 0;
  // Loads of documents shown with show_html() still to come, not reported.
  unsigned unreported_loads_ = 0;
  // The zoom the user set last (at first the one given), which a view made
  // anew starts at too; and whether the engine may be about to set a zoom
  // of its own for a document that has just come in.
  double zoom_;
  bool engine_may_zoom_ = false;
  // Counts the top document's loads: a reply for an older document is dropped.
  std::shared_ptr<unsigned> top_generation_ = std::make_shared<unsigned>(0);
};

}  // namespace tavoru::win32::webview2
