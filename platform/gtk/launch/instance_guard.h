#pragma once

// One instance per user session. The check runs before GTK connects to the
// display so that a later start ends quickly. The lock file and the hand-off
// socket live in a 0700 folder under $XDG_RUNTIME_DIR.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/handoff.h"

namespace tavoru::gtk {

class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;

  // Starts accepting hand-offs on the default GLib main context; each one is
  // decoded and given to `on_handoff` on the main thread.
  virtual void listen(std::function<void(base::Handoff)> on_handoff) = 0;
};

// Becomes the running instance (returns the guard, which holds the lock until
// destroyed), or hands the working directory and `arguments` over to the
// running one and returns null: the caller then exits with the hand-off
// policy's exit code without creating anything.
std::unique_ptr<InstanceGuard> acquire_instance(const std::string& identifier,
                                                const std::vector<std::string>& arguments);

}  // namespace tavoru::gtk
