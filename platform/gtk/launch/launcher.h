#pragma once

// The backend the process entry hands the program to. It settles the
// single-instance question first, with nothing but GLib loaded, and only then
// loads the backend module and runs the program there.

#include <string>
#include <vector>

#include "platform/api.h"

namespace tavoru::gtk {

class Launcher final : public platform::Backend {
 public:
  // `arguments`: the process's command line, program path first.
  explicit Launcher(std::vector<std::string> arguments);

  base::Result<int> run(platform::Program program) override;
  // A line on standard error.
  void report_start_failure(std::string_view report) override;

 private:
  std::vector<std::string> arguments_;
};

}  // namespace tavoru::gtk
