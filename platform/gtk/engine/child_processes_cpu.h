#pragma once

// The CPU time the main threads of the processes this one started (the
// engine's page and network processes, and whatever they started) have used
// so far, read from /proc; nothing when /proc cannot tell.

#include <chrono>
#include <optional>

namespace tavoru::gtk {

std::optional<std::chrono::nanoseconds> child_processes_main_thread_cpu();

}  // namespace tavoru::gtk
