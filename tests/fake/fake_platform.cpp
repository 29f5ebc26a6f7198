/*
 * Plays the platform in memory: requests change plain fields that a test reads, and the test plays
 * the system's part by firing events, running held tasks and answering notices. Windows write to
 * the call log of the app they belong to, so one list gives the order across windows and app; they
 * hold it by reference, and the app must outlive them. A request that has a failure switch fails
 * with a fixed message and leaves the state it would have changed as it was. Delayed tasks,
 * network handlers and held notice outcomes wait until the test runs them.
 */
#include "tests/fake/fake_platform.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <random>

namespace tavoru::fake {

using base::Result;
using base::Status;

namespace {
Status outcome(bool fail, const char* what) {
  return fail ? Status::failure(std::string(what) + " failed") : Status::success();
}
}  // namespace

FakeWindow::FakeWindow(FakeApp& app, platform::WindowSettings s) : settings(std::move(s)), app_(app) {
  // Read from the member: the parameter was moved from in the initialiser list.
  visible = settings.visible;
  // A window built hidden starts without focus even when the settings ask for it.
  focused = settings.visible && settings.focused;
  current_url = settings.url;
  if (settings.position) {
    // The scale is not applied here, and the cast cuts any fraction toward zero.
    position = {static_cast<std::int32_t>(settings.position->x), static_cast<std::int32_t>(settings.position->y)};
  }
}

void FakeWindow::record(const std::string& what) { app_.calls.push_back("window " + settings.label + " " + what); }

Status FakeWindow::show() {
  // Logged before the failure switch is looked at, so the log shows attempts, including failed
  // ones. The other recorded window requests keep the same order.
  record("show");
  if (fail_show) return outcome(true, "show");
  visible = true;
  return Status::success();
}

Status FakeWindow::hide() {
  record("hide");
  if (fail_hide) return outcome(true, "hide");
  visible = false;
  focused = false;
  return Status::success();
}

Status FakeWindow::unminimize() {
  record("unminimize");
  if (fail_unminimize) return outcome(true, "unminimize");
  minimized = false;
  return Status::success();
}

Status FakeWindow::minimize() {
  record("minimize");
  if (fail_minimize) return outcome(true, "minimize");
  // A minimised window still counts as visible here, even if it was hidden before; only hide()
  // clears the flag.
  visible = true;
  minimized = true;
  focused = false;
  return Status::success();
}

Status FakeWindow::set_focus() {
  record("focus");
  if (fail_focus) return outcome(true, "focus");
  focused = true;
  return Status::success();
}

Result<bool> FakeWindow::is_visible() {
  // Queries like this one stay out of the log, so extra reads by the program do not upset a test
  // that compares the order of calls.
  if (fail_is_visible) return Result<bool>::failure("is_visible failed");
  return visible;
}

Result<platform::PhysicalPosition> FakeWindow::outer_position() {
  if (fail_position) return Result<platform::PhysicalPosition>::failure("outer_position failed");
  return position;
}

Result<double> FakeWindow::scale_factor() {
  if (fail_scale) return Result<double>::failure("scale_factor failed");
  return scale;
}

Status FakeWindow::navigate(const std::string& url) {
  record("navigate " + url);
  // After a failed navigation the log has the attempt, but navigations and current_url still
  // describe the last page that was reached.
  if (fail_navigate) return outcome(true, "navigate");
  navigations.push_back(url);
  current_url = url;
  return Status::success();
}

Status FakeWindow::eval(const std::string& script) {
  record("eval");
  if (fail_eval) return outcome(true, "eval");
  scripts.push_back(script);
  return Status::success();
}

Status FakeWindow::show_error_page(const std::string& html) {
  // Neither logged nor able to fail, and current_url keeps the address from before the error page.
  error_pages.push_back(html);
  return Status::success();
}

void FakeWindow::fire_page_load(platform::PageLoadOutcome outcome, const std::string& url) {
  if (settings.on_page_load) settings.on_page_load(*this, platform::PageLoad{outcome, url});
}

void FakeWindow::add_event_listener(platform::WindowEventListener listener) {
  record("listen");
  listeners.push_back(std::move(listener));
}

Status FakeWindow::attach_to_desktop() {
  record("attach");
  if (fail_attach) return outcome(true, "attach");
  ++attach_count;
  return Status::success();
}

bool FakeWindow::request_close() {
  platform::WindowEvent event(platform::WindowEventKind::CloseRequested);
  // All listeners see the same event, including those after one that cancelled it, and a single
  // cancel is enough to keep the window.
  for (auto& l : listeners) l(*this, event);
  if (!event.close_cancelled()) {
    // Set before the removal, which may drop the last reference to this window. After it only the
    // local event is read, no member.
    destroyed = true;
    app_.destroy_window(settings.label);
  }
  return event.close_cancelled();
}

void FakeWindow::fire_moved(platform::PhysicalPosition to) {
  // Moved first, so a listener that asks for outer_position() already gets the new place.
  position = to;
  platform::WindowEvent event(platform::WindowEventKind::Moved);
  for (auto& l : listeners) l(*this, event);
}

void FakeWindow::fire_other() {
  platform::WindowEvent event(platform::WindowEventKind::Other);
  for (auto& l : listeners) l(*this, event);
}

platform::NewWindowDecision FakeWindow::request_new_window(const std::string& url) {
  // Counting up gives every such request a gesture of its own, starting at 1. To make two requests
  // share one gesture, pass it to the overload below.
  return request_new_window(url, ++app_.gestures);
}

platform::NewWindowDecision FakeWindow::request_new_window(const std::string& url, platform::UserGesture gesture) {
  return request_new_window(url, gesture, current_url);
}

platform::NewWindowDecision FakeWindow::request_new_window(const std::string& url, platform::UserGesture gesture,
                                                           const platform::Initiator& opener) {
  // A window built without a handler lets the new window through.
  if (!settings.on_new_window) return platform::NewWindowDecision::Allow;
  return settings.on_new_window({url, gesture, opener});
}

FakeApp::FakeApp(std::filesystem::path dir, std::vector<std::string> arguments)
    : args(std::move(arguments)), data_dir(std::move(dir)) {}

std::shared_ptr<platform::Window> FakeApp::window(std::string_view label) {
  auto it = windows.find(label);
  if (it == windows.end()) return nullptr;
  return it->second;
}

FakeWindow* FakeApp::fake_window(std::string_view label) {
  auto it = windows.find(label);
  // The pointer is borrowed: it stays good only while the map or another holder keeps the window.
  return it == windows.end() ? nullptr : it->second.get();
}

void FakeApp::destroy_window(std::string_view label) {
  auto it = windows.find(label);
  // Erasing through the iterator avoids building a std::string, since erasing by a string_view key
  // needs C++23. A window still held elsewhere lives on, but can no longer be found by its label.
  if (it != windows.end()) windows.erase(it);
}

Result<std::shared_ptr<platform::Window>> FakeApp::build_window(platform::WindowSettings settings) {
  calls.push_back("build_window " + settings.label);
  if (fail_build_window) return Result<std::shared_ptr<platform::Window>>::failure("build_window failed");
  // A label in use is refused before the settings are moved, and the window that has it stays
  // untouched.
  if (windows.count(settings.label)) {
    return Result<std::shared_ptr<platform::Window>>::failure("a window labelled " + settings.label + " exists");
  }
  auto w = std::make_shared<FakeWindow>(*this, std::move(settings));
  // Copied once at building time; changing the app's switch later does not reach windows that
  // already exist.
  w->fail_attach = new_windows_fail_attach;
  // The label comes from the window, because settings has been moved into it.
  windows[w->label()] = w;
  return std::shared_ptr<platform::Window>(w);
}

std::optional<platform::Monitor> FakeApp::primary_monitor() {
  calls.push_back("primary_monitor");
  // The first monitor in the list is the primary one; an empty list stands for a desktop without
  // any.
  if (monitor_list.empty()) return std::nullopt;
  return monitor_list.front();
}

std::vector<platform::Monitor> FakeApp::monitors() { return monitor_list; }

Status FakeApp::build_tray(platform::TraySettings settings) {
  calls.push_back("build_tray");
  if (fail_tray) return Status::failure("tray failed");
  tray = std::move(settings);
  return Status::success();
}

Status FakeApp::notify(const std::string& title, const std::string& body, platform::NoticeOutcome outcome) {
  calls.push_back("notify");
  const Status shown = fail_notify ? Status::failure("notify failed") : Status::success();
  if (shown) notifications.push_back({title, body, std::nullopt});
  if (outcome && hold_notice_outcomes) {
    // The closure keeps this notice's result, so changing fail_notify before the test runs it has
    // no effect on the answer.
    held_notice_outcomes.push_back([outcome, shown] { outcome(shown); });
  } else if (outcome) {
    outcome(shown);
  }
  // While outcomes are held, the caller is told success even for a notice that fails; the failure
  // arrives only through the held outcome. Otherwise the return value and the outcome agree.
  return hold_notice_outcomes ? Status::success() : shown;
}

Status FakeApp::notify_with_action(const std::string& title, const std::string& body,
                                   const platform::NotificationAction& action) {
  // Logged under the same word as notify(); the stored action tells the two apart.
  calls.push_back("notify");
  if (fail_notify) return Status::failure("notify failed");
  notifications.push_back({title, body, action});
  return Status::success();
}

Status FakeApp::open_url(const std::string& url) {
  calls.push_back("open_url " + url);
  if (open_url_error) return Status::failure(*open_url_error);
  opened_urls.push_back(url);
  return Status::success();
}

Status FakeApp::enable_launch_at_login() {
  calls.push_back("enable_launch_at_login");
  if (fail_launch_at_login) return Status::failure("launch at login failed");
  ++launch_at_login_enabled;
  return Status::success();
}

Result<std::filesystem::path> FakeApp::app_data_dir() {
  if (data_dir_unknown) return Result<std::filesystem::path>::failure("no data directory");
  return data_dir;
}

base::Result<std::filesystem::path> FakeApp::download_dir() {
  if (!downloads) return base::Result<std::filesystem::path>::failure("no download folder");
  return *downloads;
}

void FakeApp::run_later(std::chrono::milliseconds delay, std::function<void()> task) {
  // The delay is only kept for the test to check. No clock runs, and the task waits for
  // run_waiting_tasks().
  later_tasks.push_back({delay, std::move(task)});
}

platform::NetworkListener FakeApp::on_network_available(std::function<void()> handler) {
  // Numbers start at 1 and are not reused after a listener stops, so an old one cannot stop a
  // newer handler.
  const auto listener = platform::NetworkListener{++network_listeners_made};
  network_handlers.emplace(listener, std::move(handler));
  return listener;
}

void FakeApp::stop_network_listener(platform::NetworkListener listener) { network_handlers.erase(listener); }

std::size_t FakeApp::run_waiting_tasks() {
  // Emptying the list first lets a task call run_later() without disturbing the loop. With two
  // tasks waiting, one of which adds a third, this returns 2 and the third stays for the next
  // call.
  auto waiting = std::exchange(later_tasks, {});
  for (auto& task : waiting) task.task();
  return waiting.size();
}

void FakeApp::network_comes_back() {
  // As a system's signal does: a handler stopped by an earlier one is not
  // called, one added meanwhile waits for the next time.
  std::vector<platform::NetworkListener> listening;
  for (const auto& [listener, handler] : network_handlers) listening.push_back(listener);
  for (const auto listener : listening) {
    const auto found = network_handlers.find(listener);
    if (found == network_handlers.end()) continue;
    // A copy, because the handler may stop its own listener, which would destroy the stored
    // function while it runs.
    const auto handler = found->second;
    handler();
  }
}

void FakeApp::exit(int code) {
  calls.push_back("exit " + std::to_string(code));
  // Only noted: the process goes on, and so does the code that called exit().
  exit_code = code;
}

Result<int> FakeBackend::run(platform::Program given) {
  // Kept even when the start is set to fail, so a test can still inspect the program it was given.
  program = std::move(given);
  if (start_error) return Result<int>::failure(*start_error);
  // Without an app the setup is skipped. Its result is dropped, so a failed setup does not change
  // the exit code returned.
  if (app && program->setup) program->setup(*app).drop();
  return exit_code;
}

void FakeBackend::report_start_failure(std::string_view report) {
  // A string_view need not end in a null character, so the length is passed along with the
  // pointer.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(report.size()), report.data());
}

platform::PageCall page_call(std::string command, std::string json_args, std::string window_label,
                             platform::CallerFrame caller, std::function<void(platform::PageReply)> reply) {
  platform::PageCall call;
  call.command = std::move(command);
  call.arguments = {false, std::move(json_args)};
  call.window_label = std::move(window_label);
  call.caller = std::move(caller);
  call.reply = std::move(reply);
  return call;
}

CapturedReply call_page(platform::App& app, const platform::PageCallHandler& handler, std::string command,
                        std::string json_args, std::string window_label, platform::CallerFrame caller) {
  // Shared with the reply function, which the handler may keep and call after this function has
  // returned. The copy returned shows only what was answered during the call: count is 0 when no
  // answer came yet, and above 1 when several did, with the last one in reply.
  auto captured = std::make_shared<CapturedReply>();
  handler(app, page_call(std::move(command), std::move(json_args), std::move(window_label), std::move(caller),
                         [captured](platform::PageReply r) {
                           ++captured->count;
                           captured->reply = std::move(r);
                         }));
  return *captured;
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("tavoru-test-" + std::to_string(rd()));
    // False means a directory of that name already exists, so another number is tried. Other
    // errors throw, which also ends the loop.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // With an error code, a file system error during clean-up is ignored instead of thrown out of a
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tavoru::fake
