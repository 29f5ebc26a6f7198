#pragma once

// The toolkit and the web engine live in a module that the program loads
// only once it knows it is the running instance: a later start then ends
// without paying for loading them.

#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/instance_guard.h"

namespace tavoru::gtk {

struct BackendRequest {
  std::vector<std::string> arguments;    // the command line, program path first
  std::unique_ptr<InstanceGuard> guard;  // null when no single-instance guard was asked for
};

// The module's one exported function. It never throws; null means the
// backend could not be made.
using BackendEntry = platform::ApplicationBuilder* (*)(BackendRequest* request);
inline constexpr const char* kBackendEntryName = "tavoru_gtk_backend_builder";

}  // namespace tavoru::gtk
