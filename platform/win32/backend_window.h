#pragma once

// A window of the program: a Win32 top-level window whose client area holds
// one WebView2 view. The window exists at once; its view arrives later.

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/win32/webview2/web_view_host.h"

namespace tavoru::win32 {

class BackendWindow : public platform::Window, public std::enable_shared_from_this<BackendWindow> {
 public:
  // What the window needs from the application that owns it.
  struct Owner {
    ComPtr<ICoreWebView2Environment> environment;
    std::function<void(webview2::FrameCall call, const std::string& label)> on_call;
    platform::LocalContent local_content;
    webview2::DialogSetup dialogs;
    std::vector<std::string> dialog_origins;
    std::vector<std::string> clipboard_origins;
    std::vector<platform::PageAppMethod> page_app;
    // Opens an allowed pop-up for a page of this window, under the same rules.
    std::function<void(ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request,
                       const platform::NewWindowHandler& decide, const platform::PageHandlers& page)>
        open_popup;
    std::function<void(const std::string& label)> on_destroyed;
    // A pop-up's window: its view is handed to the page that asked for it;
    // it takes its page's title and closes at its page's word, and a view
    // that cannot be made ends it.
    bool popup = false;
    // Its first view not made after the retries ends the run: the program
    // could not start.
    bool essential = false;
    // A view made again (a failed creation, the engine's end) asks for an
    // environment other than `stale`, the one it was on; `then` gets it, or
    // the failure. Empty: the same environment again.
    std::function<void(const ComPtr<ICoreWebView2Environment>& stale,
                       std::function<void(HRESULT, ComPtr<ICoreWebView2Environment>)> then)>
        renew_environment;
    std::function<void(HRESULT)> on_start_failed;
    // The pop-up's view could not be made (before the window goes).
    std::function<void()> on_popup_failed;
    // The wait before the first retry of a failed view; each next one waits twice as long.
    std::chrono::milliseconds first_retry{500};
  };

  static base::Result<std::shared_ptr<BackendWindow>> create(platform::WindowSettings settings, Owner owner);
  ~BackendWindow() override;

  const std::string& label() const override { return settings_.label; }
  base::Status show() override;
  base::Status hide() override;
  base::Status unminimize() override;
  base::Status minimize() override;
  base::Status set_focus() override;
  base::Result<bool> is_visible() override;
  base::Result<platform::PhysicalPosition> outer_position() override;
  base::Result<double> scale_factor() override;
  base::Status navigate(const std::string& url) override;
  base::Status eval(const std::string& script) override;
  base::Status show_error_page(const std::string& html) override;
  void add_event_listener(platform::WindowEventListener listener) override;
  base::Status attach_to_desktop() override;

  HWND handle() const { return window_; }
  webview2::WebViewHost& view() { return *view_; }
  // Destroys the window without asking the program (teardown, window.close()).
  void destroy();

 private:
  BackendWindow(platform::WindowSettings settings, Owner owner);
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  // A frameless window's title bar; nothing where the message is left to
  // the usual handling.
  std::optional<LRESULT> handle_title_bar(UINT message, WPARAM wparam, LPARAM lparam);
  void emit(platform::WindowEvent& event);
  void view_failed(HRESULT result);
  void engine_lost();
  // Makes the view again, on a new environment when the owner gives one.
  void renew_view();
  void count_view_made();

  platform::WindowSettings settings_;
  Owner owner_;
  HWND window_ = nullptr;
  std::shared_ptr<webview2::WebViewHost> view_;
  std::vector<platform::WindowEventListener> listeners_;
  bool moving_ = false;  // in the system's move loop (a drag by the title bar)
  bool on_desktop_ = false;  // attached, and attached again after a shell restart
  bool closing_ = false;
  bool view_made_ = false;  // a view of this window has existed
  unsigned failures_ = 0;   // views that failed since the last one was made
};

}  // namespace tavoru::win32
