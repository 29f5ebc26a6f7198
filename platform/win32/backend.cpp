#include "platform/win32/backend.h"

#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/win32/backend_app.h"
#include "platform/win32/instance_guard.h"
#include "platform/win32/process_context.h"
#include "platform/win32/system_error.h"
#include "platform/win32/webview2/callback.h"
#include "platform/win32/webview2/environment_options.h"
#include "platform/win32/wide_text.h"

namespace tavoru::win32 {

namespace {

constexpr const char* kRuntimePage = "https://developer.microsoft.com/microsoft-edge/webview2/";

// The engine's data (cookies, sign-ins) under the local application-data
// folder, so that it stays on this machine.
std::optional<std::wstring> user_data_folder(const std::string& identifier) {
  PWSTR local = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local))) {
    CoTaskMemFree(local);
    return std::nullopt;
  }
  const std::filesystem::path folder = std::filesystem::path(local) / to_wide(identifier) / L"EBWebView";
  CoTaskMemFree(local);
  return folder.wstring();
}

std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// Fatal start failures: the report goes to the standard error stream like
// every other, and to the user, who sees no such stream.
void report_start_failure(const platform::Program& program, const std::string& description) {
  const std::string text = "erro ao iniciar o " + program.identity.product_name + ": " + description;
  std::fprintf(stderr, "%s\n", text.c_str());
  MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(program.identity.product_name).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

std::string describe_engine_failure(HRESULT result) {
  if (webview2::means_runtime_unavailable(result)) {
    return std::string("o Microsoft Edge WebView2 Runtime é necessário e não foi encontrado neste computador "
                       "(ou está desatualizado). Baixe-o gratuitamente em ") +
           kRuntimePage + " e abra o programa de novo.";
  }
  return "o Microsoft Edge WebView2 não pôde ser iniciado (" + hresult_text(result) + ").";
}

Backend::Backend(EnvironmentSource environment_source) : environment_source_(std::move(environment_source)) {}

base::Result<int> Backend::run(platform::Program program) {
  std::unique_ptr<BackendApp> app;
  const auto guard = acquire_instance(program.identity.identifier, [&](base::Handoff handoff) {
    if (app && program.on_second_instance) {
      program.on_second_instance(*app, handoff.arguments, handoff.working_directory);
    }
  });
  if (!guard) return 0;  // handed over to the running instance
  guard->set_exit_request_handler([] { PostQuitMessage(0); });

  std::optional<std::string> failure;        // the engine's: the user is told
  std::optional<std::string> setup_failure;  // the program's: reported like any fatal stop
  const auto fail = [&](std::string description) {
    report_start_failure(program, description);
    return base::Result<int>::failure(std::move(description));
  };

  auto factory = environment_source_();
  if (!factory) return fail(factory.error());
  const auto folder = user_data_folder(program.identity.identifier);
  if (!folder) return fail("a pasta de dados local do usuário não pôde ser encontrada");

  const auto options = webview2::make_environment_options({L"pt-BR", TAVORU_WEBVIEW2_TARGET_RUNTIME});
  const auto on_environment = webview2::make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [&](HRESULT result, ICoreWebView2Environment* environment) {
        if (FAILED(result) || !environment) {
          failure = describe_engine_failure(FAILED(result) ? result : E_POINTER);
          PostQuitMessage(1);
          return S_OK;
        }
        app = std::make_unique<BackendApp>(program, command_line_arguments(),
                                           webview2::ComPtr<ICoreWebView2Environment>(environment));
        if (!program.setup) return S_OK;
        const base::Status set_up = program.setup(*app);
        if (!set_up) {
          setup_failure = "setup failed: " + set_up.error();
          PostQuitMessage(1);
        }
        return S_OK;
      });
  const HRESULT started = factory.value()(*folder, options.get(), on_environment.get());
  if (FAILED(started)) return fail(describe_engine_failure(started));

  MSG message{};
  int exit_code = 0;
  while (true) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      exit_code = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1) {
      failure = "message loop: " + describe_system_error(GetLastError());
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (app) app->tear_down();
  if (failure) return fail(*failure);
  if (setup_failure) return base::Result<int>::failure(*setup_failure);
  return exit_code;
}

}  // namespace tavoru::win32
