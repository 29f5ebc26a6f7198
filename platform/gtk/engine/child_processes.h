#pragma once

// The processes this one started (the engine's page and network processes,
// and whatever they started), from /proc, and the small /proc files read of
// each.

#include <optional>
#include <string>
#include <vector>

namespace tavoru::gtk {

// Nothing when /proc cannot tell. For the program's main thread only.
std::optional<std::vector<int>> child_processes();

// The whole of a small /proc file, nothing once it cannot be read.
std::optional<std::string> read_proc_file(const std::string& path);

}  // namespace tavoru::gtk
