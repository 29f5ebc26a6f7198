#include "platform/gtk/engine/child_processes_cpu.h"

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/engine/proc_file_fields.h"

namespace tavoru::gtk {
namespace {

std::optional<std::string> read_file(const std::string& path) {
  g_autofree gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  return std::string(contents, length);
}

// A process's children are listed per thread, under the thread that started
// them. Nothing when the process's threads cannot be listed.
std::optional<std::vector<int>> children_of(const std::string& process) {
  const std::string tasks = "/proc/" + process + "/task";
  GDir* dir = g_dir_open(tasks.c_str(), 0, nullptr);
  if (!dir) return std::nullopt;
  std::vector<int> children;
  while (const gchar* task = g_dir_read_name(dir)) {
    if (const auto listed = read_file(tasks + "/" + task + "/children")) {
      for (const int pid : child_pids(*listed)) children.push_back(pid);
    }
  }
  g_dir_close(dir);
  return children;
}

}  // namespace

std::optional<ProcessCpuTimes> child_processes_main_thread_cpu() {
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  auto pending = ticks_per_second > 0 ? children_of("self") : std::nullopt;
  if (!pending) return std::nullopt;
  const auto tick = std::chrono::nanoseconds(std::chrono::seconds(1)) / ticks_per_second;
  ProcessCpuTimes times;
  // The engine's processes are a level or two down; a process that ended
  // meanwhile simply counts no more.
  constexpr int kDepth = 3;
  for (int depth = 0; depth < kDepth && !pending->empty(); ++depth) {
    std::vector<int> next;
    for (const int pid : *pending) {
      const std::string process = std::to_string(pid);
      const auto line = read_file("/proc/" + process + "/task/" + process + "/stat");
      if (const auto ticks = line ? thread_cpu_ticks(*line) : std::nullopt) {
        times[pid] = tick * static_cast<std::int64_t>(*ticks);
      }
      if (const auto children = children_of(process)) next.insert(next.end(), children->begin(), children->end());
    }
    pending = std::move(next);
  }
  return times;
}

}  // namespace tavoru::gtk
