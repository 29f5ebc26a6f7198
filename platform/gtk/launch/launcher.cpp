#include "platform/gtk/launch/launcher.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "base/handoff.h"
#include "platform/gtk/launch/backend_loader.h"
#include "platform/gtk/launch/backend_module.h"
#include "platform/gtk/launch/instance_guard.h"
#include "platform/gtk/support/startup_timeline.h"

namespace tavoru::gtk {

Launcher::Launcher(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

base::Result<int> Launcher::run(platform::Program program) {
  try {
    mark_startup("entry");
    // A later start hands over to the running instance and ends here,
    // having created nothing.
    auto guard = acquire_instance(program.identity.identifier, arguments_);
    if (!guard) {
      std::fflush(nullptr);
      return base::kHandoffPolicy.later_start_exit_code;
    }

    mark_startup("instance");
    const auto entry = load_backend();
    mark_startup("module");
    if (!entry) return base::Result<int>::failure(entry.error());
    BackendRequest request{std::move(program), arguments_, std::move(guard)};
    entry.value()(&request);
    return std::move(request.outcome);
  } catch (const std::exception& error) {
    return base::Result<int>::failure(error.what());
  }
}

void Launcher::report_start_failure(std::string_view report) {
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace tavoru::gtk
