#pragma once

// Runs the program on GTK and WebKitGTK in this process.

#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/launch/instance_guard.h"

namespace tavoru::gtk {

// Opens the display, builds the application and runs its event loop until
// the program exits; returns its exit code. `arguments`: the command line,
// program path first. `guard`: this process's hold on being the running
// instance, settled before the backend was loaded (null: later starts are
// not listened for). Fails, having run nothing, when there is no display.
base::Result<int> run_backend(platform::Program program, std::vector<std::string> arguments,
                              std::unique_ptr<InstanceGuard> guard);

}  // namespace tavoru::gtk
