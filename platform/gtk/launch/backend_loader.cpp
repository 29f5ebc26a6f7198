#include "platform/gtk/launch/backend_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/gtk/launch/backend_module_path.h"
#include "platform/gtk/support/running_executable.h"

namespace tavoru::gtk {

base::Result<BackendEntry> load_backend() {
  namespace fs = std::filesystem;
  // Only places tied to the executable itself are searched: no environment
  // variable can make the program load other code.
  const auto running = running_executable();
  if (!running) return base::Result<BackendEntry>::failure("the running executable's path is unknown");
  const fs::path& executable = *running;
  std::error_code error;

  std::string reasons;
  const auto note = [&reasons](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
  for (const fs::path& candidate : {executable.parent_path() / kBackendModuleName,
                                    executable.parent_path() / kInstalledBackendModule}) {
    if (!fs::is_regular_file(candidate, error)) continue;
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      note(dlerror());
      continue;
    }
    // The module stays loaded for the life of the process.
    if (void* entry = dlsym(module, kBackendEntryName)) return reinterpret_cast<BackendEntry>(entry);
    note(candidate.string() + " has no backend entry");
  }
  if (reasons.empty()) reasons = std::string(kBackendModuleName) + " was not found beside " + executable.string();
  return base::Result<BackendEntry>::failure("cannot load the desktop backend: " + reasons);
}

}  // namespace tavoru::gtk
