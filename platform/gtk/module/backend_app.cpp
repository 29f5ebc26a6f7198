#include "platform/gtk/module/backend_app.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/gtk/desktop/autostart.h"
#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/support/installed_icon_theme.h"
#include "platform/gtk/module/main_loop_tasks.h"
#include "platform/gtk/windows/monitors.h"
#include "platform/gtk/desktop/notification_clicks.h"
#include "platform/gtk/desktop/notifications.h"
#include "platform/gtk/support/startup_timeline.h"
#include "platform/gtk/desktop/url_opener.h"
#include "platform/gtk/windows/window_activation.h"
#include "platform/gtk/windows/window_icon.h"
#include "platform/page/popup_label.h"

namespace tavoru::gtk {

namespace {

// The dialog tags' secret for this process: 244 random bits.
std::string new_dialog_secret() {
  g_autofree char* first = g_uuid_string_random();
  g_autofree char* second = g_uuid_string_random();
  return std::string(first) + std::string(second);
}

}  // namespace

BackendApp::BackendApp(std::vector<std::string> arguments, platform::Program program,
                       std::unique_ptr<InstanceGuard> guard)
    : arguments_(std::move(arguments)),
      dialog_secret_(new_dialog_secret()),
      program_(std::move(program)),
      guard_(std::move(guard)) {
  WebEngineSettings engine;
  engine.identifier = program_.identity.identifier;
  engine.language = program_.language;
  engine.page_script.dialog_secret = dialog_secret_;
  engine.page_script.dialog_origins = program_.dialog_origins;
  engine.page_script.clipboard_origins = program_.clipboard_origins;
  engine.page_script.app_methods = program_.page_app;
  engine.bridge.window_label_of = [this](WebKitWebView* view) { return label_of(view); };
  engine.bridge.deliver = [this](platform::PageCall call) { deliver_page_call(std::move(call)); };
  engine.bridge.admission = program_.page_call_admission;
  engine.local_content = program_.local_content;
  engine.page_memory = program_.page_memory;
  engine_ = create_web_engine(std::move(engine));
  spelling_ = std::make_unique<SpellingStart>(engine_.context.get(), program_.language);
  mark_startup("engine");
  g_signal_connect(engine_.context.get(), "download-started", G_CALLBACK(on_download_started), this);
  if (auto icon = load_window_icon()) gtk_window_set_default_icon(icon.get());
  listen_for_handoffs();
  on_notification_click([this](std::string token) {
    if (!program_.on_notification_click) return;
    if (!token.empty()) hand_over_activation_token(std::move(token));
    program_.on_notification_click(*this);
  });
}

BackendApp::~BackendApp() { teardown(); }

std::shared_ptr<platform::Window> BackendApp::window(std::string_view label) {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

base::Result<std::shared_ptr<platform::Window>> BackendApp::build_window(platform::WindowSettings settings) {
  using Built = base::Result<std::shared_ptr<platform::Window>>;
  if (settings.label.empty()) return Built::failure("a window needs a label");
  if (windows_.contains(settings.label)) return Built::failure("a window labelled " + settings.label + " exists");
  const std::string label = settings.label;
  const bool waits = settings.page_waits_for_earlier && !settings.url.empty();
  std::string waiting_url = waits ? std::exchange(settings.url, {}) : std::string();
  const bool goes_first = !settings.url.empty();
  const bool takes_typing = settings.focused && !settings.always_on_bottom;
  WebKitWebView* related = settings.own_page_process ? nullptr : program_view();
  auto window = WebWindow::create(*this, engine_.new_view(related), std::move(settings),
                                 WebWindow::Kind::Program);
  windows_.emplace(label, window);
  if (takes_typing) spelling_->watch(window->view());
  if (goes_first) load_order_.goes_first(window->view());
  if (waits) {
    load_order_.when_free(window->view(), [weak = std::weak_ptr<WebWindow>(window), url = std::move(waiting_url)] {
      const auto waited = weak.lock();
      if (!waited) return;
      mark_startup("load:" + waited->label());
      waited->navigate(url).drop();
    });
  }
  return std::shared_ptr<platform::Window>(window);
}

// The program's windows show pages of one service: they share one web
// process, but for those that asked for a process of their own.
WebKitWebView* BackendApp::program_view() const {
  for (const auto& [label, window] : windows_) {
    if (window && window->kind() == WebWindow::Kind::Program && !window->own_page_process()) return window->view();
  }
  return nullptr;
}

std::optional<platform::Monitor> BackendApp::primary_monitor() { return gtk::primary_monitor(); }

std::vector<platform::Monitor> BackendApp::monitors() { return all_monitors(); }

base::Status BackendApp::build_tray(platform::TraySettings settings) {
  // The installed icon, by the application's identifier.
  const auto themes = installed_icon_themes(program_.identity.identifier);
  TrayIcon icon{program_.identity.identifier, themes ? themes->string() : std::string(), load_tray_pixmaps()};
  auto created = TrayKeeper::create(std::move(settings), std::move(icon), hand_over_activation_token);
  if (!created) return created.status();
  tray_ = std::move(created).value();
  return base::Status::success();
}

bool BackendApp::tray_shown() { return tray_ && tray_->shown(); }

base::Status BackendApp::notify(const std::string& title, const std::string& body, platform::NoticeOutcome outcome) {
  send_notification({program_.identity.product_name, program_.identity.identifier}, title, body, std::move(outcome));
  return base::Status::success();
}

base::Status BackendApp::notify_with_action(const std::string& title, const std::string& body,
                                            const platform::NotificationAction& action) {
  send_notification_with_button({program_.identity.product_name, program_.identity.identifier}, title, body,
                                {action.label, action.on_chosen});
  return base::Status::success();
}

base::Status BackendApp::open_url(const std::string& url) {
  return open_with_default_handler(url);
}

base::Status BackendApp::enable_launch_at_login() {
  return enable_autostart(program_.identity.identifier, program_.launch_at_login);
}

base::Result<std::filesystem::path> BackendApp::app_data_dir() {
  return std::filesystem::path(g_get_user_data_dir()) / program_.identity.identifier;
}

base::Result<std::filesystem::path> BackendApp::download_dir() {
  // Without a user-dirs entry GLib names no folder; the desktop's own
  // default is the one in the home folder.
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder) return std::filesystem::path(folder);
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

void BackendApp::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  guard_callback("download", [&] {
    auto& app = *static_cast<BackendApp*>(self);
    WebKitWebView* view = webkit_download_get_web_view(download);
    for (const auto& [label, window] : app.windows_) {
      if (window->view() == view) {
        window->take_download(download);
        return;
      }
    }
    // No window of the program asked for it.
    webkit_download_cancel(download);
  });
}

void BackendApp::run_later(std::chrono::milliseconds delay, std::function<void()> task) {
  gtk::run_later(delay, std::move(task));
}

platform::NetworkListener BackendApp::on_network_available(std::function<void()> handler) {
  const auto listener = platform::NetworkListener{gtk::on_network_available(std::move(handler))};
  network_listeners_.insert(listener);
  return listener;
}

void BackendApp::stop_network_listener(platform::NetworkListener listener) {
  if (network_listeners_.erase(listener) == 0) return;
  stop_network_listening(static_cast<gulong>(listener));
}

void BackendApp::exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
  if (loop_) g_main_loop_quit(loop_);
}

void BackendApp::listen_for_handoffs() {
  if (!guard_ || !program_.on_second_instance) return;
  guard_->listen([this](base::Handoff handoff) {
    guard_callback("hand-off", [&] {
      if (!handoff.activation_token.empty()) hand_over_activation_token(std::move(handoff.activation_token));
      program_.on_second_instance(*this, handoff.arguments, handoff.working_directory);
    });
  });
}

int BackendApp::run() {
  loop_ = g_main_loop_new(nullptr, FALSE);
  g_idle_add(run_setup, this);
  if (!exit_requested_) g_main_loop_run(loop_);
  teardown();
  return exit_code_;
}

gboolean BackendApp::run_setup(gpointer self) {
  auto& app = *static_cast<BackendApp*>(self);
  guard_callback("setup", [&] {
    if (!app.program_.setup) return;
    mark_startup("setup");
    const base::Status done = app.program_.setup(app);
    mark_startup("setup-done");
    if (done) return;
    std::fprintf(stderr, "setup failed: %s\n", done.error().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  });
  return G_SOURCE_REMOVE;
}

void BackendApp::teardown() {
  if (engine_.context) g_signal_handlers_disconnect_by_data(engine_.context.get(), this);
  on_notification_click(nullptr);
  tray_.reset();
  guard_.reset();
  auto windows = std::move(windows_);
  windows_.clear();
  for (auto& [label, window] : windows) window->destroy();
  windows.clear();
  for (const auto listener : std::exchange(network_listeners_, {})) {
    stop_network_listening(static_cast<gulong>(listener));
  }
  if (loop_) {
    g_main_loop_unref(loop_);
    loop_ = nullptr;
  }
}

WebKitWebView* BackendApp::open_popup(WebKitWebView* opener, const platform::NewWindowHandler& on_new_window,
                                      const platform::PageHandlers& page) {
  const std::string label =
      page::free_popup_label(popups_opened_, [this](std::string_view taken) { return windows_.contains(taken); });
  platform::WindowSettings settings;
  settings.label = label;
  settings.visible = false;  // shown when the engine says it is ready
  settings.on_new_window = on_new_window;
  settings.page = page;
  // Not webkit_web_view_new_with_related_view: that would share the opener's
  // page-call channel, and calls from the pop-up would pass for the opener's.
  auto* view = engine_.new_view(opener);
  auto window = WebWindow::create(*this, view, std::move(settings), WebWindow::Kind::Popup);
  windows_.emplace(label, window);
  return view;
}

void BackendApp::window_destroyed(const std::string& label) { windows_.erase(label); }

std::string BackendApp::label_of(WebKitWebView* view) const {
  if (!view) return {};
  for (const auto& [label, window] : windows_) {
    if (window->view() == view) return label;
  }
  return {};
}

void BackendApp::deliver_page_call(platform::PageCall call) {
  if (!program_.on_page_call) {
    call.reply({false, R"("no page call handler")"});
    return;
  }
  program_.on_page_call(*this, std::move(call));
}

}  // namespace tavoru::gtk
