/*
 * Registers the platform features, the page-call handler and the setup hook on the caller's
 * builder, then builds it and runs its event loop. A failed build goes to fatal_stop, which does
 * not return, so run() is reached only after a successful build.
 */
#include "app/run_application.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/identity.h"
#include "app/local_page.h"
#include "app/page_call_gate.h"
#include "shell/main_window.h"
#include "shell/setup.h"

namespace tavoru::app {

namespace {
constexpr std::string_view kStartFailure = "erro ao iniciar o Tavoru";
constexpr std::string_view kMinimizedArgument = "--minimizado";
}  // namespace

int run_application(platform::ApplicationBuilder& builder) {
  builder.add_single_instance(on_second_instance);
  builder.add_launch_at_login({std::string(kProductName), {std::string(kMinimizedArgument)}});
  builder.add_notifications();
  builder.add_url_opener();
  builder.set_page_call_handler(deliver_page_call);
  builder.set_setup_hook(shell::run_setup);

  // The configuration is a handful of compiled-in values, built right here.
  const platform::Status built = builder.build(platform::AppConfiguration{identity(), lookup_local_content, page_call_intake()});
  if (!built) fatal_stop(std::string(kStartFailure) + ": " + built.error());
  return builder.run();
}

void on_second_instance(platform::App& app, const std::vector<std::string>&, const std::string&) {
  shell::show_main_window(app);
}

void fatal_stop(std::string_view report) {
  // Written by length, since a string_view need not end in a NUL.
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fputc('\n', stderr);
  // _Exit need not write out buffered streams, so the report is flushed first.
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace tavoru::app
