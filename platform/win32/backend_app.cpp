#include "platform/win32/backend_app.h"

#include <windows.h>
#include <bcrypt.h>

#include <array>
#include <utility>

#include "platform/win32/desktop/app_data.h"
#include "platform/win32/desktop/launch_at_login.h"
#include "platform/win32/desktop/monitors.h"
#include "platform/win32/system/timers.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/desktop/url_opener.h"
#include "platform/page/popup_label.h"

namespace tavoru::win32 {

namespace {

// The dialog tags' secret for this process, from the system's random
// numbers; empty (no dialog is then taken for the service's) when there are
// none to be had.
std::string new_dialog_secret() {
  std::array<unsigned char, 32> bytes{};
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  for (const unsigned char byte : bytes) {
    secret += kHex[byte >> 4];
    secret += kHex[byte & 0xF];
  }
  return secret;
}

}  // namespace

BackendApp::BackendApp(const platform::Program& program, std::vector<std::string> arguments,
                       ComPtr<ICoreWebView2Environment> environment, EngineHooks engine, DesktopHooks desktop)
    : program_(program),
      arguments_(std::move(arguments)),
      environment_(std::move(environment)),
      dialog_secret_(new_dialog_secret()),
      engine_(std::move(engine)),
      desktop_(std::move(desktop)) {
  memory_watch_ = webview2::ProcessMemoryWatch::start(
      [this] { return environment_; }, program_.page_memory,
      engine_.end_over_limit ? engine_.end_over_limit : webview2::system_end_over_limit());
}

BackendApp::~BackendApp() { tear_down(); }

void BackendApp::tear_down() {
  cancel_pending_tasks();
  memory_watch_.reset();
  network_watch_.reset();
  tray_.reset();
  auto windows = std::exchange(windows_, {});
  for (auto& [label, window] : windows) window->destroy();
}

std::shared_ptr<platform::Window> BackendApp::window(std::string_view label) {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

BackendWindow::Owner BackendApp::owner_for_windows() {
  BackendWindow::Owner owner;
  owner.environment = environment_;
  owner.local_content = program_.local_content;
  owner.dialogs = {dialog_secret_, program_.dialog_texts, {}};
  owner.dialog_origins = program_.dialog_origins;
  owner.clipboard_origins = program_.clipboard_origins;
  owner.page_app = program_.page_app;
  owner.on_call = [this](webview2::FrameCall call, const std::string& label) { deliver(std::move(call), label); };
  owner.open_popup = [this](ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request,
                            const platform::NewWindowHandler& decide, const platform::PageHandlers& page) {
    open_popup(std::move(request), decide, page);
  };
  owner.on_destroyed = [this](const std::string& label) { windows_.erase(label); };
  owner.renew_environment = [this](const ComPtr<ICoreWebView2Environment>& stale, EngineHooks::Made then) {
    renew_environment(stale, std::move(then));
  };
  owner.first_retry = engine_.first_retry;
  return owner;
}

void BackendApp::renew_environment(const ComPtr<ICoreWebView2Environment>& stale, EngineHooks::Made then) {
  // Windows that lost the same engine share the one made for the first of them.
  if (!engine_.new_environment || environment_.get() != stale.get()) {
    then(S_OK, environment_);
    return;
  }
  renewal_waiters_.push_back(std::move(then));
  if (renewal_waiters_.size() > 1) return;  // one is on its way
  std::weak_ptr<BackendApp*> weak = self_;
  const auto made = [weak](HRESULT result, ComPtr<ICoreWebView2Environment> environment) {
    const auto alive = weak.lock();
    if (!alive) return;
    BackendApp& app = **alive;
    if (SUCCEEDED(result) && environment) app.environment_ = environment;
    if (SUCCEEDED(result) && !environment) result = E_POINTER;
    if (FAILED(result)) environment.reset();
    for (auto& waiter : std::exchange(app.renewal_waiters_, {})) waiter(result, environment);
  };
  const HRESULT started = engine_.new_environment(made);
  if (FAILED(started)) made(started, nullptr);
}

base::Result<std::shared_ptr<platform::Window>> BackendApp::build_window(platform::WindowSettings settings) {
  using Built = base::Result<std::shared_ptr<platform::Window>>;
  if (windows_.contains(settings.label)) return Built::failure("a window labelled \"" + settings.label + "\" exists");
  const std::string label = settings.label;
  auto owner = owner_for_windows();
  // The program builds the window it cannot do without first.
  if (!std::exchange(windows_built_, true)) {
    owner.essential = true;
    owner.on_start_failed = engine_.start_failed;
  }
  auto made = BackendWindow::create(std::move(settings), std::move(owner));
  if (!made) return Built::failure(made.error());
  windows_.emplace(label, made.value());
  return std::shared_ptr<platform::Window>(made.value());
}

// The pop-up's view must exist before the request is answered, so the
// request waits (deferred) until then; it keeps window.opener.
void BackendApp::open_popup(ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request,
                            const platform::NewWindowHandler& decide, const platform::PageHandlers& page) {
  const std::string label =
      page::free_popup_label(popups_opened_, [this](std::string_view taken) { return windows_.contains(taken); });
  platform::WindowSettings settings;
  settings.label = label;
  settings.title = program_.identity.product_name;
  settings.visible = false;
  settings.centered = true;
  settings.on_new_window = decide;
  settings.page = page;
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(request->GetDeferral(deferral.put()))) deferral.reset();
  // The request is answered once: with the pop-up's view, or, when none can
  // be made, as handled (the page's window.open() gets no window).
  auto answered = std::make_shared<bool>(false);
  auto owner = owner_for_windows();
  owner.popup = true;
  owner.on_popup_failed = [request, deferral, answered] {
    if (std::exchange(*answered, true)) return;
    request->put_Handled(TRUE);
    if (deferral) deferral->Complete();
  };
  auto made = BackendWindow::create(std::move(settings), std::move(owner));
  if (!made) {
    *answered = true;
    request->put_Handled(TRUE);
    if (deferral) deferral->Complete();
    return;
  }
  windows_.emplace(label, made.value());
  std::weak_ptr<BackendWindow> popup = made.value();
  made.value()->view().when_ready([request, deferral, popup, answered](ICoreWebView2&) {
    if (std::exchange(*answered, true)) return;
    const auto window = popup.lock();
    if (window) {
      window->view().hand_to_opener(*request.get());
    } else {
      request->put_Handled(TRUE);  // not the engine's own window instead
    }
    if (deferral) deferral->Complete();
    if (window) window->show().drop();
  });
}

void BackendApp::deliver(webview2::FrameCall call, const std::string& label) {
  platform::PageCall page_call;
  page_call.command = std::move(call.message.command);
  page_call.arguments = std::move(call.message.arguments);
  page_call.window_label = label;
  page_call.caller = std::move(call.caller);
  auto reply = std::make_shared<decltype(call.reply)>(std::move(call.reply));
  page_call.reply = [reply](platform::PageReply answer) {
    if (!*reply) return;  // one shot
    const auto send = std::exchange(*reply, nullptr);
    send(answer);
  };
  // The whole message is already here; the program still answers first
  // what it would refuse, and refuses what is too long, before decoding.
  const auto& admission = program_.page_call_admission;
  if (admission.screen) {
    if (auto refusal = admission.screen(page_call)) {
      page_call.reply(std::move(*refusal));
      return;
    }
  }
  if (admission.max_body_bytes > 0 && page_call.arguments.json.size() > admission.max_body_bytes &&
      admission.over_limit) {
    page_call.reply(admission.over_limit(page_call));
    return;
  }
  if (!program_.on_page_call) {
    page_call.reply(platform::PageReply{false, R"("no page call handler")"});
    return;
  }
  program_.on_page_call(*this, std::move(page_call));
}

std::optional<platform::Monitor> BackendApp::primary_monitor() { return win32::primary_monitor(); }

std::vector<platform::Monitor> BackendApp::monitors() { return all_monitors(); }

base::Status BackendApp::build_tray(platform::TraySettings settings) {
  auto tray = TrayIcon::create(std::move(settings), desktop_.tray);
  if (!tray) return tray.status();
  tray_ = std::move(tray.value());
  // The balloon stands in for a toast: a click on it is one on a notice.
  tray_->on_balloon_click([this] {
    if (program_.on_notification_click) program_.on_notification_click(*this);
  });
  // The icon comes when the notification area takes it; its menu and
  // notices work from then on.
  if (!tray_->shown()) return base::Status::failure("the notification area did not take the tray icon yet");
  return base::Status::success();
}

bool BackendApp::tray_shown() { return tray_ && tray_->shown(); }

// Windows' own notifications; the tray icon's balloon, which cuts long
// texts, where the system has none for the program.
base::Status BackendApp::notify(const std::string& title, const std::string& body, platform::NoticeOutcome outcome) {
  const base::Status shown = show_notice(title, body);
  if (outcome) outcome(shown);
  return shown;
}

Toasts* BackendApp::toasts() {
  if (!toasts_tried_) {
    toasts_tried_ = true;
    if (auto made = Toasts::create(to_wide(program_.identity.identifier), desktop_.toasts)) {
      toasts_ = std::move(made.value());
    }
  }
  return toasts_.get();
}

base::Status BackendApp::show_notice(const std::string& title, const std::string& body) {
  if (Toasts* shown = toasts(); shown && shown->show(title, body).ok()) return base::Status::success();
  if (!tray_) return base::Status::failure("notifications come from the tray icon, which does not exist");
  return tray_->show_balloon(title, body);
}

namespace {

// A button's arguments name its action among the run's; a toast's body has
// none. One left in the notification centre by an earlier run names none of
// this run's.
constexpr std::wstring_view kActionArguments = L"acao=";
// Enough for the notices a user may still act on.
constexpr std::size_t kNoticeActionsKept = 32;

}  // namespace

base::Status BackendApp::notify_with_action(const std::string& title, const std::string& body,
                                            const platform::NotificationAction& action) {
  if (Toasts* shown = toasts()) {
    const std::uint64_t number = ++notice_actions_made_;
    const ToastButton button{action.label, to_utf8(std::wstring(kActionArguments) + std::to_wstring(number))};
    if (shown->show(title, body, button).ok()) {
      notice_actions_.emplace_back(number, action.on_chosen);
      if (notice_actions_.size() > kNoticeActionsKept) notice_actions_.pop_front();
      return base::Status::success();
    }
  }
  return show_notice(title, body);
}

bool BackendApp::choose_notice_action(const std::wstring& arguments) {
  if (!arguments.starts_with(kActionArguments)) return false;
  const std::wstring number = arguments.substr(kActionArguments.size());
  for (const auto& [kept, on_chosen] : notice_actions_) {
    if (std::to_wstring(kept) != number) continue;
    if (on_chosen) on_chosen();
    break;
  }
  return true;
}

// The program opens addresses from the engine's event handlers (a
// navigation, a new window, a page call), where the engine's threading page
// rules out nested message loops and modal UI, both of which the shell's
// launch may bring (DDE, a box about the handler). The answer the program
// gets is the association's; a launch that fails after it is dropped.
base::Status BackendApp::open_url(const std::string& url) {
  if (base::Status found = desktop_.urls.find_handler(url); !found) return found;
  win32::run_later(std::chrono::milliseconds(0), [launch = desktop_.urls.launch, url] { launch(url).drop(); });
  return base::Status::success();
}

base::Status BackendApp::enable_launch_at_login() { return win32::enable_launch_at_login(program_.launch_at_login); }

base::Result<std::filesystem::path> BackendApp::app_data_dir() {
  return app_data_directory(program_.identity.identifier);
}

base::Result<std::filesystem::path> BackendApp::download_dir() { return download_directory(); }

void BackendApp::run_later(std::chrono::milliseconds delay, std::function<void()> task) {
  win32::run_later(delay, std::move(task));
}

platform::NetworkListener BackendApp::on_network_available(std::function<void()> handler) {
  const auto listener = platform::NetworkListener{++network_listeners_made_};
  if (!handler) return listener;
  network_handlers_.emplace(listener, std::move(handler));
  if (network_watch_) return listener;
  auto watch = NetworkWatch::start_on_system([this] {
    // A handler stopped by an earlier one is not called; one added
    // meanwhile waits for the next time.
    std::vector<platform::NetworkListener> listening;
    for (const auto& [listener, handler] : network_handlers_) listening.push_back(listener);
    for (const auto listener : listening) {
      const auto found = network_handlers_.find(listener);
      if (found == network_handlers_.end()) continue;
      const auto came_back = found->second;
      came_back();
    }
  });
  if (watch) network_watch_ = std::move(watch.value());
  return listener;
}

void BackendApp::stop_network_listener(platform::NetworkListener listener) { network_handlers_.erase(listener); }

void BackendApp::exit(int code) { PostQuitMessage(code); }

}  // namespace tavoru::win32
