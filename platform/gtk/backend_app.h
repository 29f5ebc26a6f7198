#pragma once

// The running application: its windows, the shared web engine, the tray and
// the facilities the program registered.

#include <glib.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/instance_guard.h"
#include "platform/gtk/tray_keeper.h"
#include "platform/gtk/web_engine.h"
#include "platform/gtk/web_window.h"

namespace tavoru::gtk {

struct Facilities {
  std::optional<platform::LaunchAtLoginSettings> launch_at_login;
  bool notifications = false;
  bool url_opener = false;
};

class BackendApp final : public platform::App, private WindowHost {
 public:
  BackendApp(std::vector<std::string> arguments, platform::AppConfiguration configuration, Facilities facilities,
             platform::PageCallHandler page_calls, std::unique_ptr<InstanceGuard> guard);
  ~BackendApp() override;
  BackendApp(const BackendApp&) = delete;
  BackendApp& operator=(const BackendApp&) = delete;

  const std::vector<std::string>& arguments() const override { return arguments_; }
  std::shared_ptr<platform::Window> window(std::string_view label) override;
  platform::Result<std::shared_ptr<platform::Window>> build_window(platform::WindowSettings settings) override;
  std::optional<platform::Monitor> primary_monitor() override;
  std::vector<platform::Monitor> monitors() override;
  std::optional<platform::Image> default_window_icon() override;
  platform::Status build_tray(platform::TraySettings settings) override;
  platform::Status notify(const std::string& title, const std::string& body) override;
  platform::Status open_url(const std::string& url) override;
  platform::Status enable_launch_at_login() override;
  platform::Result<std::filesystem::path> app_data_dir() override;
  void run_later(std::chrono::milliseconds delay, std::function<void()> task) override;
  void on_network_available(std::function<void()> handler) override;
  void exit(int code) override;

  // Hands each later start's hand-off to `on_second_instance`.
  void listen_for_handoffs(platform::SecondInstanceCallback on_second_instance);
  // Runs the event loop, `setup` once it is ready; returns the exit code.
  int run(platform::SetupHook setup);

 private:
  WebKitWebView* open_popup(WebKitWebView* opener, const platform::NewWindowHandler& on_new_window) override;
  void window_destroyed(const std::string& label) override;
  std::string label_of(WebKitWebView* view) const;
  WebKitWebView* program_view() const;
  void deliver_page_call(platform::PageCall call);
  void teardown();
  static gboolean run_setup(gpointer self);

  std::vector<std::string> arguments_;
  platform::AppConfiguration configuration_;
  Facilities facilities_;
  platform::PageCallHandler page_calls_;
  std::unique_ptr<InstanceGuard> guard_;
  WebEngine engine_;
  std::map<std::string, std::shared_ptr<WebWindow>, std::less<>> windows_;
  std::unique_ptr<TrayKeeper> tray_;
  platform::SetupHook setup_;
  GMainLoop* loop_ = nullptr;
  bool exit_requested_ = false;
  int exit_code_ = 0;
  unsigned popups_opened_ = 0;
};

}  // namespace tavoru::gtk
