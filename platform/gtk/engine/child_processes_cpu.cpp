#include "platform/gtk/engine/child_processes_cpu.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/gtk/engine/child_processes.h"
#include "platform/gtk/engine/proc_file_fields.h"

namespace tavoru::gtk {

std::optional<ProcessCpuTimes> child_processes_main_thread_cpu() {
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  const auto processes = ticks_per_second > 0 ? child_processes() : std::nullopt;
  if (!processes) return std::nullopt;
  const auto tick = std::chrono::nanoseconds(std::chrono::seconds(1)) / ticks_per_second;
  ProcessCpuTimes times;
  for (const int pid : *processes) {
    const std::string process = std::to_string(pid);
    // A process that ended meanwhile simply counts no more.
    const auto line = read_proc_file("/proc/" + process + "/task/" + process + "/stat");
    if (const auto ticks = line ? thread_cpu_ticks(*line) : std::nullopt) {
      times[pid] = tick * static_cast<std::int64_t>(*ticks);
    }
  }
  return times;
}

}  // namespace tavoru::gtk
