#pragma once

// Ends a process this one started (one of the engine's page processes, or
// its network process) once the memory it holds of its own (resident and
// not shared: its heaps) passes a limit, looking every little while. A look
// reads one small file of each process, in this process; the engine's own
// measure, which reads every mapping of a process in that process, then
// need run only seldom, to free caches (see PageMemoryLimits). The engine
// reports a page process ended so as crashed, and its pages come back as
// after a crash.

#include <glib.h>

#include <chrono>
#include <cstdint>

namespace tavoru::gtk {

class ChildProcessMemoryWatch {
 public:
  ChildProcessMemoryWatch(std::uint64_t end_above_bytes, std::chrono::milliseconds every);
  ~ChildProcessMemoryWatch();
  ChildProcessMemoryWatch(const ChildProcessMemoryWatch&) = delete;
  ChildProcessMemoryWatch& operator=(const ChildProcessMemoryWatch&) = delete;

 private:
  static gboolean on_look(gpointer self);
  void look() const;

  std::uint64_t end_above_bytes_;
  guint timer_ = 0;
};

}  // namespace tavoru::gtk
