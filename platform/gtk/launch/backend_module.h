#pragma once

// The toolkit and the web engine live in a module that the program loads
// only once it knows it is the running instance: a later start then ends
// without paying for loading them.

#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/launch/instance_guard.h"

namespace tavoru::gtk {

struct BackendRequest {
  platform::Program program;
  std::vector<std::string> arguments;    // the command line, program path first
  std::unique_ptr<InstanceGuard> guard;  // this process's hold on being the running instance
  // Set by the module: the program's exit code, or why it could not start.
  base::Result<int> outcome = base::Result<int>::failure("the desktop backend did not run");
};

// The module's one exported function: runs the program. It never throws.
using BackendEntry = void (*)(BackendRequest* request);
inline constexpr const char* kBackendEntryName = "tavoru_gtk_run_backend";

}  // namespace tavoru::gtk
