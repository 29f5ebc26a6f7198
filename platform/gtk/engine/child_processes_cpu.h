#pragma once

// The CPU time the main threads of the processes this one started (the
// engine's page and network processes, and whatever they started) have used
// so far, by pid, read from /proc; nothing when /proc cannot tell.

#include <optional>

#include "platform/gtk/engine/probe_gate.h"

namespace tavoru::gtk {

std::optional<ProcessCpuTimes> child_processes_main_thread_cpu();

}  // namespace tavoru::gtk
