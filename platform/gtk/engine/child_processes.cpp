#include "platform/gtk/engine/child_processes.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/gtk/engine/proc_file_fields.h"

namespace tavoru::gtk {
namespace {

// A process's children are listed per thread, under the thread that started
// them. Nothing when the process's threads cannot be listed.
std::optional<std::vector<int>> children_of(const std::string& process) {
  const std::string tasks = "/proc/" + process + "/task";
  GDir* dir = g_dir_open(tasks.c_str(), 0, nullptr);
  if (!dir) return std::nullopt;
  std::vector<int> children;
  while (const gchar* task = g_dir_read_name(dir)) {
    if (const auto listed = read_proc_file(tasks + "/" + task + "/children")) {
      for (const int pid : child_pids(*listed)) children.push_back(pid);
    }
  }
  g_dir_close(dir);
  return children;
}

}  // namespace

std::optional<std::string> read_proc_file(const std::string& path) {
  g_autofree gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  return std::string(contents, length);
}

std::optional<std::vector<int>> child_processes() {
  auto direct = children_of("self");
  if (!direct) return std::nullopt;
  std::sort(direct->begin(), direct->end());
  // Walking down reads a file for each thread of each process, where the
  // processes below a direct child (under the sandbox's launcher) come and
  // go with it: the walk is done again when the direct children change, and
  // now and then for a process started below one later.
  static std::vector<int> walked_from;
  static std::vector<int> found;
  static std::chrono::steady_clock::time_point walked_at;
  constexpr auto kWalkAgainAfter = std::chrono::seconds(30);
  const auto now = std::chrono::steady_clock::now();
  if (*direct == walked_from && !found.empty() && now - walked_at < kWalkAgainAfter) return found;
  walked_from = *direct;
  walked_at = now;
  found.clear();
  std::vector<int> pending = walked_from;
  // The engine's processes are a level or two down; a process that ended
  // meanwhile lists nothing.
  constexpr int kDepth = 3;
  for (int depth = 0; depth < kDepth && !pending.empty(); ++depth) {
    std::vector<int> next;
    for (const int pid : pending) {
      found.push_back(pid);
      if (depth + 1 == kDepth) continue;
      if (const auto children = children_of(std::to_string(pid))) {
        next.insert(next.end(), children->begin(), children->end());
      }
    }
    pending = std::move(next);
  }
  return found;
}

}  // namespace tavoru::gtk
