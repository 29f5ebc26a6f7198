/*
 * Describes the program as one value made of data and callbacks, and hands it to a backend that
 * runs it. Later starts and a missing engine come back through the callbacks defined here. When
 * the backend returns an error instead of an exit code, the failure is reported through that same
 * backend before the process ends.
 */
#include "assembly/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "assembly/page_call_admission.h"
#include "assembly/setup.h"
#include "assets/local_content.h"
#include "base/identity.h"
#include "base/service_config.h"
#include "commands/page_commands.h"
#include "page_rules/dialog_rules.h"
#include "main_window/main_window.h"
#include "page_rules/page_memory.h"

namespace tavoru::assembly {

namespace {

constexpr std::string_view kStartFailure = "erro ao iniciar o Tavoru";

// An unset variable gives none, while one set to nothing gives an empty view. The view points into
// the environment's own storage, so it must not be kept across a change to that variable.
std::optional<std::string_view> environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

// Each call makes a new page-call handler with its own CommandServices object. The designated
// initializers must stay in the order in which platform::Program declares its members.
platform::Program describe_program() {
  // The description is a handful of compiled-in values, built right here.
  return platform::Program{
      .identity = base::identity(),
      .language = std::string(base::kLanguage),
      .local_content = assets::lookup_local_content,
      .on_second_instance = on_second_instance,
      .on_notification_click = main_window::show_main_window,
      .launch_at_login = {std::string(base::kProductName), {std::string(kMinimizedArgument)}},
      .on_page_call = page_call_handler(),
      .page_call_admission = page_call_admission(),
      .page_app = commands::page_app_methods(),
      .dialog_origins = {base::kAllowedOrigins.begin(), base::kAllowedOrigins.end()},
      .clipboard_origins = {base::kAllowedOrigins.begin(), base::kAllowedOrigins.end()},
      .dialog_texts = {std::string(page_rules::kLeavePageQuestion), std::string(page_rules::kDialogAccept),
                       std::string(page_rules::kDialogCancel)},
      .page_memory = page_rules::page_memory_limits(environment(page_rules::kPageMemoryLimitVariable)),
      .setup = run_setup,
      .describe_missing_engine = describe_missing_engine,
  };
}

int run_program(platform::Backend& backend) {
  const base::Result<int> ended = backend.run(describe_program());
  if (!ended) {
    backend.report_start_failure(std::string(kStartFailure) + ": " + ended.error());
    // Does not return, so the dereference below happens only when an exit code is present.
    end_process_now(1);
  }
  return *ended;
}

void on_second_instance(platform::App& app, const std::vector<std::string>&, const std::string&) {
  main_window::show_main_window(app);
}

std::string describe_missing_engine(const platform::MissingEngine& engine) {
  const std::string product(base::kProductName);
  return "o " + engine.name + " é necessário para usar o " + product +
         " e não foi encontrado neste computador (ou está desatualizado). Baixe-o em " + engine.download_page +
         ", instale-o e abra o " + product + " de novo.";
}

void end_process_now(int code) {
  // A null argument flushes all open output streams, which _Exit is not bound to do.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace tavoru::assembly
