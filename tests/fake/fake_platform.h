#pragma once

// A recording stand-in for the platform: windows, tray, facilities and the
// backend the program is handed to. Every request the program makes is logged in
// `calls` ("window main show", "notify", ...) so tests can check order.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"

namespace tavoru::fake {

class FakeApp;

class FakeWindow : public platform::Window {
 public:
  FakeWindow(FakeApp& app, platform::WindowSettings settings);

  // platform::Window
  const std::string& label() const override { return settings.label; }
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

  // Test side: tell the page-load listener how a load ended.
  void fire_page_load(platform::PageLoadOutcome outcome, const std::string& url);
  // Test side: deliver events as the backend would. Returns whether the
  // listeners cancelled the close.
  bool request_close();
  void fire_moved(platform::PhysicalPosition to);
  void fire_other();
  // What the page asked for through its new-window handling.
  // A page's request, by default in answer to a fresh user gesture and made
  // by the window's own page (`current_url`).
  platform::NewWindowDecision request_new_window(const std::string& url);
  platform::NewWindowDecision request_new_window(const std::string& url, platform::UserGesture gesture);
  platform::NewWindowDecision request_new_window(const std::string& url, platform::UserGesture gesture,
                                                 const platform::Initiator& opener);

  platform::WindowSettings settings;
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  bool destroyed = false;  // a close that nobody cancelled
  int attach_count = 0;
  platform::PhysicalPosition position{};
  double scale = 1.0;
  std::string current_url;
  std::vector<std::string> navigations;
  std::vector<std::string> scripts;
  std::vector<std::string> error_pages;
  std::vector<platform::WindowEventListener> listeners;

  // Failure switches.
  bool fail_show = false, fail_hide = false, fail_unminimize = false, fail_minimize = false, fail_focus = false;
  bool fail_is_visible = false, fail_position = false, fail_scale = false;
  bool fail_navigate = false, fail_eval = false, fail_attach = false;

 private:
  void record(const std::string& what);
  FakeApp& app_;
};

class FakeApp : public platform::App {
 public:
  explicit FakeApp(std::filesystem::path data_dir, std::vector<std::string> args = {"tavoru"});

  // platform::App
  const std::vector<std::string>& arguments() const override { return args; }
  std::shared_ptr<platform::Window> window(std::string_view label) override;
  base::Result<std::shared_ptr<platform::Window>> build_window(platform::WindowSettings settings) override;
  std::optional<platform::Monitor> primary_monitor() override;
  std::vector<platform::Monitor> monitors() override;
  base::Status build_tray(platform::TraySettings settings) override;
  bool tray_shown() override { return tray.has_value() && tray_visible; }
  base::Status notify(const std::string& title, const std::string& body,
                      platform::NoticeOutcome outcome = {}) override;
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

  // Test side.
  struct LaterTask {
    std::chrono::milliseconds delay;
    std::function<void()> task;
  };
  // Runs the tasks waiting now (not those they add); returns how many ran.
  std::size_t run_waiting_tasks();
  void network_comes_back();
  std::vector<LaterTask> later_tasks;
  // Before the windows, whose last listeners stop theirs.
  std::map<platform::NetworkListener, std::function<void()>> network_handlers;
  std::uint64_t network_listeners_made = 0;
  FakeWindow* fake_window(std::string_view label);  // null when absent
  // Removes a window as if something outside the program destroyed it.
  void destroy_window(std::string_view label);
  // Replies of page calls sent through deliver().
  struct Notification {
    std::string title, body;
    std::optional<platform::NotificationAction> action;  // its button, which the test may choose
  };

  std::vector<std::string> args;
  std::filesystem::path data_dir;
  bool data_dir_unknown = false;
  std::optional<std::filesystem::path> downloads;  // unset: no download folder
  std::uint64_t gestures = 0;                      // the last user gesture handed out
  std::vector<std::string> calls;  // the log of requests, in order
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> windows;
  std::vector<platform::Monitor> monitor_list{{{0, 0}, {1920, 1080}, 1.0}};
  std::optional<platform::TraySettings> tray;
  bool tray_visible = true;  // false: a desktop without a tray to take the icon
  std::vector<Notification> notifications;
  std::vector<std::string> opened_urls;
  int launch_at_login_enabled = 0;
  std::optional<int> exit_code;

  bool fail_build_window = false, fail_tray = false, fail_notify = false;
  // Set: notices are answered later, as a notification server answers, by
  // running the held outcomes.
  bool hold_notice_outcomes = false;
  std::vector<std::function<void()>> held_notice_outcomes;
  bool fail_launch_at_login = false;
  bool new_windows_fail_attach = false;  // windows built from now on cannot be attached
  std::optional<std::string> open_url_error;  // set: open_url fails with it
};

// Records the program it is handed; run() does what the test sets up.
class FakeBackend : public platform::Backend {
 public:
  base::Result<int> run(platform::Program program) override;
  // Writes the report and a line end to standard error, as the Linux
  // backend does.
  void report_start_failure(std::string_view report) override;

  std::optional<platform::Program> program;
  std::optional<std::string> start_error;  // set: the program cannot be started
  FakeApp* app = nullptr;                  // run() calls the setup on it
  int exit_code = 0;
};

// A page call as a backend delivers it; `reply` receives the answers.
platform::PageCall page_call(std::string command, std::string json_args, std::string window_label,
                             platform::CallerFrame caller, std::function<void(platform::PageReply)> reply);

// Delivers a page call through the program's gate and returns the reply.
struct CapturedReply {
  int count = 0;
  platform::PageReply reply;
};
CapturedReply call_page(platform::App& app, const platform::PageCallHandler& handler, std::string command,
                        std::string json_args, std::string window_label = "main",
                        platform::CallerFrame caller = {false, "https://tavoru.com.br"});

// A fresh temporary directory, removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavoru::fake
