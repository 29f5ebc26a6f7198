#pragma once

// One-shot tasks on the calling thread's message loop.

#include <chrono>
#include <functional>

namespace tavoru::win32 {

// Runs `task` once, `delay` from now, from this thread's message dispatch.
void run_later(std::chrono::milliseconds delay, std::function<void()> task);
// Drops this thread's tasks that have not run yet.
void cancel_pending_tasks();

}  // namespace tavoru::win32
