#include "assembly/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assembly/page_call_gate.h"
#include "assembly/setup.h"
#include "assets/local_content.h"
#include "base/identity.h"
#include "main_window/main_window.h"

namespace tavoru::assembly {

namespace {
constexpr std::string_view kStartFailure = "erro ao iniciar o Tavoru";
}  // namespace

platform::Program describe_program() {
  // The description is a handful of compiled-in values, built right here.
  return platform::Program{
      .identity = base::identity(),
      .local_content = assets::lookup_local_content,
      .on_second_instance = on_second_instance,
      .launch_at_login = {std::string(base::kProductName), {std::string(kMinimizedArgument)}},
      .on_page_call = deliver_page_call,
      .setup = run_setup,
  };
}

int run_program(platform::Backend& backend) {
  const base::Result<int> ended = backend.run(describe_program());
  if (!ended) fatal_stop(std::string(kStartFailure) + ": " + ended.error());
  return *ended;
}

void on_second_instance(platform::App& app, const std::vector<std::string>&, const std::string&) {
  main_window::show_main_window(app);
}

void fatal_stop(std::string_view report) {
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace tavoru::assembly
