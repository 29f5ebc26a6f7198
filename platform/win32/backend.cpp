#include "platform/win32/backend.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/handoff.h"
#include "platform/win32/backend_app.h"
#include "platform/win32/desktop/toast_activation.h"
#include "platform/win32/system/process_context.h"
#include "platform/win32/system/system_error.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/webview2/callback.h"
#include "platform/win32/webview2/environment_options.h"
#include "platform/win32/webview2/memory_arguments.h"

namespace tavoru::win32 {

namespace {

constexpr const char* kEngineName = "Microsoft Edge WebView2 Runtime";
// Microsoft's page for the runtime's installers.
constexpr const char* kEngineDownloadPage = "https://developer.microsoft.com/microsoft-edge/webview2/";

std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

std::string system_text(HRESULT result) {
  const std::string text = system_message(static_cast<unsigned long>(result));
  return text.empty() ? hresult_text(result) : text + " (" + hresult_text(result) + ")";
}

// The engine's data (cookies, sign-ins) under the local application-data
// folder, so that it stays on this machine.
base::Result<std::wstring> user_data_folder(const std::string& identifier) {
  PWSTR local = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local);
  if (FAILED(found)) {
    CoTaskMemFree(local);
    return base::Result<std::wstring>::failure("local application data folder: " + system_text(found));
  }
  const std::filesystem::path folder = std::filesystem::path(local) / to_wide(identifier) / L"EBWebView";
  CoTaskMemFree(local);
  return folder.wstring();
}

// What the run's callbacks share with it; they may outlive a run that
// failed, and then do nothing.
struct RunState {
  const platform::Program* program = nullptr;
  std::unique_ptr<BackendApp> app;
  std::optional<std::string> failure;
  bool engine_missing = false;
  bool over = false;
  // Later starts that arrive while the engine starts, or while the setup
  // runs, wait for the program's windows.
  bool set_up = false;
  std::vector<base::Handoff> waiting_handoffs;
  bool notice_clicked = false;  // before the setup had run
};

void hand_to_program(RunState& state, base::Handoff handoff) {
  if (!state.program->on_second_instance) return;
  state.program->on_second_instance(*state.app, handoff.arguments, handoff.working_directory);
}

// The shell shows the toasts' origin with this image beside the executable
// (the installer puts it there), or with none.
std::filesystem::path toast_icon(const std::filesystem::path& executable) {
  std::error_code ignored;
  const auto icon = executable.parent_path() / L"tavoru.png";
  return std::filesystem::is_regular_file(icon, ignored) ? icon : std::filesystem::path();
}

}  // namespace

std::string describe_engine_failure(const platform::Program& program, HRESULT result) {
  if (webview2::means_runtime_unavailable(result) && program.describe_missing_engine) {
    return program.describe_missing_engine({kEngineName, kEngineDownloadPage});
  }
  return std::string(kEngineName) + ": " + system_text(result);
}

Backend::Backend(EnvironmentSource environment_source, DesktopHooks desktop)
    : environment_source_(std::move(environment_source)), desktop_(std::move(desktop)) {}

Backend::~Backend() = default;

base::Result<int> Backend::run(platform::Program program) {
  product_name_ = to_wide(program.identity.product_name);
  // The id the installer put on the Start-menu shortcut, taken before any
  // window exists: the taskbar groups the windows under it and the toasts
  // come under its name and icon.
  SetCurrentProcessExplicitAppUserModelID(to_wide(program.identity.identifier).c_str());
  auto state = std::make_shared<RunState>();
  state->program = &program;
  std::weak_ptr<RunState> weak_state = state;
  guard_ = acquire_instance(program.identity.identifier, [weak_state](base::Handoff handoff) {
    const auto alive = weak_state.lock();
    if (!alive || alive->over) return;
    if (!alive->set_up) {
      alive->waiting_handoffs.push_back(std::move(handoff));
      return;
    }
    hand_to_program(*alive, std::move(handoff));
  });
  if (!guard_) return base::kHandoffPolicy.later_start_exit_code;
  guard_->set_exit_request_handler([] { PostQuitMessage(0); });

  // A click on one of the program's toasts reaches the program once its
  // setup has run. A program run without the installer registers itself
  // for them.
  const std::filesystem::path executable = executable_path();
  register_toast_activation({to_wide(program.identity.identifier), product_name_, toast_icon(executable), executable,
                             toast_activator_class()})
      .drop();
  auto activator = ToastActivator::start(toast_activator_class(), [weak_state](const std::wstring& arguments) {
    const auto alive = weak_state.lock();
    if (!alive || alive->over) return;
    if (alive->app && alive->app->choose_notice_action(arguments)) return;
    if (!alive->set_up) {
      alive->notice_clicked = true;
      return;
    }
    if (alive->program->on_notification_click) alive->program->on_notification_click(*alive->app);
  });
  if (activator) toast_activator_ = std::move(activator.value());

  const auto fail = [&](std::string description) {
    state->over = true;
    toast_activator_.reset();
    return base::Result<int>::failure(std::move(description));
  };
  auto factory = environment_source_();
  if (!factory) return fail(factory.error());
  const auto folder = user_data_folder(program.identity.identifier);
  if (!folder) return fail(folder.error());

  const auto options = webview2::make_environment_options({to_wide(program.language), TAVORU_WEBVIEW2_TARGET_RUNTIME,
                                                           webview2::memory_browser_arguments(program.page_memory)});
  // Every environment of the run alike: the first, and those that replace it
  // after its browser process ended or a view could not be made.
  const auto make_environment = [create = factory.value(), folder = folder.value(), options](
                                    std::function<void(HRESULT, ComPtr<ICoreWebView2Environment>)> made) {
    const auto handler = webview2::make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [made = std::move(made)](HRESULT result, ICoreWebView2Environment* environment) {
          made(result, ComPtr<ICoreWebView2Environment>(environment));
          return S_OK;
        });
    return create(folder, options.get(), handler.get());
  };
  const auto end_run = [weak_state](HRESULT result) {
    const auto alive = weak_state.lock();
    if (!alive || alive->over) return;
    alive->engine_missing = webview2::means_runtime_unavailable(result);
    alive->failure = describe_engine_failure(*alive->program, result);
    PostQuitMessage(1);
  };
  const HRESULT started = make_environment(
      [weak_state, make_environment, end_run, desktop = desktop_](HRESULT result,
                                                                  ComPtr<ICoreWebView2Environment> environment) {
        const auto alive = weak_state.lock();
        if (!alive || alive->over || alive->app) return;
        const platform::Program& program = *alive->program;
        if (FAILED(result) || !environment) {
          end_run(FAILED(result) ? result : E_POINTER);
          return;
        }
        EngineHooks engine;
        engine.new_environment = make_environment;
        engine.start_failed = end_run;
        alive->app = std::make_unique<BackendApp>(program, command_line_arguments(), std::move(environment),
                                                  std::move(engine), desktop);
        if (program.setup) {
          const base::Status set_up = program.setup(*alive->app);
          if (!set_up) {
            alive->failure = "setup failed: " + set_up.error();
            PostQuitMessage(1);
            return;
          }
        }
        alive->set_up = true;
        for (auto& handoff : std::exchange(alive->waiting_handoffs, {})) hand_to_program(*alive, std::move(handoff));
        if (std::exchange(alive->notice_clicked, false) && program.on_notification_click) {
          program.on_notification_click(*alive->app);
        }
      });
  if (FAILED(started)) {
    engine_missing_ = webview2::means_runtime_unavailable(started);
    return fail(describe_engine_failure(program, started));
  }

  MSG message{};
  int exit_code = 0;
  while (true) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      exit_code = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1) {
      state->failure = "message loop: " + describe_system_error(GetLastError());
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  state->over = true;
  toast_activator_.reset();
  engine_missing_ = state->engine_missing;
  if (state->app) state->app->tear_down();
  state->app.reset();
  if (state->failure) return base::Result<int>::failure(*state->failure);
  guard_.reset();
  return exit_code;
}

void Backend::report_start_failure(std::string_view report) {
  const std::string text(report);
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  // Start-up failures end without a dialog, but for a missing engine: a user
  // could not tell otherwise why nothing opens, nor what to install. The
  // box's own loop keeps the hand-off window answering later starts.
  if (!engine_missing_) return;
  MessageBoxW(nullptr, to_wide(text).c_str(), product_name_.empty() ? nullptr : product_name_.c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tavoru::win32
