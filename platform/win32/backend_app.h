#pragma once

// The application the program runs in: its windows by label, the tray icon,
// the facilities, and the page calls of all windows, delivered to the
// program with the calling window's label and the frame's origin as the
// engine reports it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/win32/backend_window.h"
#include "platform/win32/desktop/toasts.h"
#include "platform/win32/desktop/tray_icon.h"
#include "platform/win32/desktop/url_opener.h"
#include "platform/win32/system/network_watch.h"
#include "platform/win32/webview2/process_memory_watch.h"

namespace tavoru::win32 {

// What the application asks of the desktop: the system's own by default.
struct DesktopHooks {
  UrlLaunch urls;
  NotificationArea tray;
  RuntimeClasses toasts = system_runtime_classes();
};

// What the application asks of the run that made it, about the engine.
struct EngineHooks {
  using Made = std::function<void(HRESULT, ComPtr<ICoreWebView2Environment>)>;
  // Starts making a new environment like the first; `made` gets it, or the
  // failure. Empty: views are made again on the environment there is.
  std::function<HRESULT(Made made)> new_environment;
  // The first window's view could not be made: the program could not start.
  std::function<void(HRESULT)> start_failed;
  // The wait before a failed view's first retry; each next one waits twice
  // as long, up to a minute.
  std::chrono::milliseconds first_retry{500};
  // Ends a page process over the program's memory limit; empty: the system's.
  webview2::EndOverLimit end_over_limit;
};

class BackendApp : public platform::App {
 public:
  BackendApp(const platform::Program& program, std::vector<std::string> arguments,
             ComPtr<ICoreWebView2Environment> environment, EngineHooks engine = {}, DesktopHooks desktop = {});
  ~BackendApp() override;

  const std::vector<std::string>& arguments() const override { return arguments_; }
  std::shared_ptr<platform::Window> window(std::string_view label) override;
  base::Result<std::shared_ptr<platform::Window>> build_window(platform::WindowSettings settings) override;
  std::optional<platform::Monitor> primary_monitor() override;
  std::vector<platform::Monitor> monitors() override;
  base::Status build_tray(platform::TraySettings settings) override;
  bool tray_shown() override;
  base::Status notify(const std::string& title, const std::string& body, platform::NoticeOutcome outcome = {}) override;
  // A toast with the action's button; a balloon, which has none, shows the
  // notice alone.
  base::Status notify_with_action(const std::string& title, const std::string& body,
                                  const platform::NotificationAction& action) override;
  // A click on a toast with `arguments`: runs the action of the button
  // clicked, if it is one of this run's still kept; whether the click was on
  // a button (a click on a toast's body is not).
  bool choose_notice_action(const std::wstring& arguments);
  // Fails at once where no program handles the address; the launch itself
  // runs from the message loop, after the handler that asked for it (an
  // engine event's, a page call's) has returned.
  base::Status open_url(const std::string& url) override;
  base::Status enable_launch_at_login() override;
  base::Result<std::filesystem::path> app_data_dir() override;
  base::Result<std::filesystem::path> download_dir() override;
  void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
  // From Windows' network list: each change that leaves internet
  // connectivity. Without the list the handler is kept until stopped and
  // never called, as the seam allows.
  platform::NetworkListener on_network_available(std::function<void()> handler) override;
  void stop_network_listener(platform::NetworkListener listener) override;
  void exit(int code) override;

  // Closes the windows and removes the tray icon, in that order reversed:
  // the icon goes first, as users see it.
  void tear_down();

 private:
  // A toast, or the tray icon's balloon where the system has no toasts for
  // the program.
  base::Status show_notice(const std::string& title, const std::string& body);
  Toasts* toasts();
  BackendWindow::Owner owner_for_windows();
  void open_popup(ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request,
                  const platform::NewWindowHandler& decide, const platform::PageHandlers& page);
  void deliver(webview2::FrameCall call, const std::string& label);
  // One new environment in place of `stale` for every view that asks.
  void renew_environment(const ComPtr<ICoreWebView2Environment>& stale, EngineHooks::Made then);

  const platform::Program& program_;
  std::vector<std::string> arguments_;
  ComPtr<ICoreWebView2Environment> environment_;
  // Before the windows: the last of a window may stop a listener.
  std::map<platform::NetworkListener, std::function<void()>> network_handlers_;
  std::uint64_t network_listeners_made_ = 0;
  std::map<std::string, std::shared_ptr<BackendWindow>, std::less<>> windows_;
  std::unique_ptr<TrayIcon> tray_;
  std::string dialog_secret_;
  unsigned popups_opened_ = 0;
  std::unique_ptr<NetworkWatch> network_watch_;
  std::unique_ptr<Toasts> toasts_;
  bool toasts_tried_ = false;
  // The actions of the latest toasts with a button, by their number.
  std::deque<std::pair<std::uint64_t, std::function<void()>>> notice_actions_;
  std::uint64_t notice_actions_made_ = 0;
  EngineHooks engine_;
  DesktopHooks desktop_;
  std::vector<EngineHooks::Made> renewal_waiters_;
  std::shared_ptr<webview2::ProcessMemoryWatch> memory_watch_;
  bool windows_built_ = false;
  // Callbacks of the engine that may come after the application has gone.
  std::shared_ptr<BackendApp*> self_ = std::make_shared<BackendApp*>(this);
};

}  // namespace tavoru::win32
