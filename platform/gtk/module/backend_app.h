#pragma once

// The running application: its windows, the shared web engine, the tray and
// the facilities the program asks for.

#include <glib.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/module/spelling_start.h"
#include "platform/gtk/launch/instance_guard.h"
#include "platform/gtk/engine/page_load_order.h"
#include "platform/gtk/desktop/tray_keeper.h"
#include "platform/gtk/engine/web_engine.h"
#include "platform/gtk/windows/web_window.h"

namespace tavoru::gtk {

class BackendApp final : public platform::App, private WindowHost {
 public:
  // Later starts reach the program's second-instance handler through `guard`
  // (when there is one).
  BackendApp(std::vector<std::string> arguments, platform::Program program, std::unique_ptr<InstanceGuard> guard);
  ~BackendApp() override;
  BackendApp(const BackendApp&) = delete;
  BackendApp& operator=(const BackendApp&) = delete;

  const std::vector<std::string>& arguments() const override { return arguments_; }
  std::shared_ptr<platform::Window> window(std::string_view label) override;
  base::Result<std::shared_ptr<platform::Window>> build_window(platform::WindowSettings settings) override;
  std::optional<platform::Monitor> primary_monitor() override;
  std::vector<platform::Monitor> monitors() override;
  base::Status build_tray(platform::TraySettings settings) override;
  bool tray_shown() override;
  base::Status notify(const std::string& title, const std::string& body, platform::NoticeOutcome outcome = {}) override;
  base::Status notify_with_action(const std::string& title, const std::string& body,
                                  const platform::NotificationAction& action) override;
  base::Status open_url(const std::string& url) override;
  base::Status enable_launch_at_login() override;
  base::Result<std::filesystem::path> app_data_dir() override;
  base::Result<std::filesystem::path> download_dir() override;
  void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
  platform::NetworkListener on_network_available(std::function<void()> handler) override;
  void stop_network_listener(platform::NetworkListener listener) override;
  void exit(int code) override;

  // Runs the event loop, the program's setup once it is ready; returns the
  // exit code.
  int run();

 private:
  WebKitWebView* open_popup(WebKitWebView* opener, const platform::NewWindowHandler& on_new_window,
                            const platform::PageHandlers& page) override;
  const std::string& dialog_secret() const override { return dialog_secret_; }
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  void window_destroyed(const std::string& label) override;
  std::string label_of(WebKitWebView* view) const;
  WebKitWebView* program_view() const;
  void deliver_page_call(platform::PageCall call);
  void listen_for_handoffs();
  void teardown();
  static gboolean run_setup(gpointer self);

  std::vector<std::string> arguments_;
  std::string dialog_secret_;
  platform::Program program_;
  std::unique_ptr<InstanceGuard> guard_;
  WebEngine engine_;
  std::unique_ptr<SpellingStart> spelling_;
  PageLoadOrder load_order_;
  std::map<std::string, std::shared_ptr<WebWindow>, std::less<>> windows_;
  std::unique_ptr<TrayKeeper> tray_;
  GMainLoop* loop_ = nullptr;
  bool exit_requested_ = false;
  int exit_code_ = 0;
  unsigned popups_opened_ = 0;
  // Stopped at teardown, whoever registered them: their handlers speak to
  // this app.
  std::set<platform::NetworkListener> network_listeners_;
};

}  // namespace tavoru::gtk
