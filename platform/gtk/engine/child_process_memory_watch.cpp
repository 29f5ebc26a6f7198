#include "platform/gtk/engine/child_process_memory_watch.h"

#include <signal.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/gtk/engine/child_processes.h"
#include "platform/gtk/engine/proc_file_fields.h"
#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

ChildProcessMemoryWatch::ChildProcessMemoryWatch(std::uint64_t end_above_bytes, std::chrono::milliseconds every)
    : end_above_bytes_(end_above_bytes),
      timer_(g_timeout_add(static_cast<guint>(every.count()), on_look, this)) {}

ChildProcessMemoryWatch::~ChildProcessMemoryWatch() { g_source_remove(timer_); }

gboolean ChildProcessMemoryWatch::on_look(gpointer self) {
  guard_callback("page memory look", [&] { static_cast<const ChildProcessMemoryWatch*>(self)->look(); });
  return G_SOURCE_CONTINUE;
}

void ChildProcessMemoryWatch::look() const {
  const long page_size = sysconf(_SC_PAGESIZE);
  const auto processes = page_size > 0 ? child_processes() : std::nullopt;
  if (!processes) return;
  for (const int pid : *processes) {
    // Held from before the look, the process weighed is the one ended.
    const int process = pidfd_open(pid, 0);
    if (process < 0) continue;
    const auto statm = read_proc_file("/proc/" + std::to_string(pid) + "/statm");
    const auto own = statm ? own_resident_pages(*statm) : std::nullopt;
    if (own && *own * static_cast<std::uint64_t>(page_size) > end_above_bytes_) {
      std::fprintf(stderr, "tavoru: a process of the web engine holds %llu MiB of its own, over its limit: ended\n",
                   static_cast<unsigned long long>(*own * static_cast<std::uint64_t>(page_size) >> 20));
      pidfd_send_signal(process, SIGKILL, nullptr, 0);
    }
    close(process);
  }
}

}  // namespace tavoru::gtk
