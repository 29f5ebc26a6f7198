#include "platform/gtk/engine/child_processes.h"

#include <glib.h>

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
  auto pending = children_of("self");
  if (!pending) return std::nullopt;
  std::vector<int> found;
  // The engine's processes are a level or two down (under the sandbox's
  // launcher when it is on); a process that ended meanwhile lists nothing.
  constexpr int kDepth = 3;
  for (int depth = 0; depth < kDepth && !pending->empty(); ++depth) {
    std::vector<int> next;
    for (const int pid : *pending) {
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
