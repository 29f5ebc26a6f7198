#include "platform/win32/system/timers.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <utility>

namespace tavoru::win32 {

namespace {

thread_local std::map<UINT_PTR, std::function<void()>> pending;

void CALLBACK fire(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const auto found = pending.find(id);
  if (found == pending.end()) return;
  const auto task = std::move(found->second);
  pending.erase(found);
  try {
    if (task) task();
  } catch (...) {
    // Nothing may unwind into the system's message dispatch.
  }
}

}  // namespace

void run_later(std::chrono::milliseconds delay, std::function<void()> task) {
  const auto milliseconds = static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(delay.count(), USER_TIMER_MINIMUM));
  const UINT_PTR id = SetTimer(nullptr, 0, milliseconds, &fire);
  if (id != 0) pending[id] = std::move(task);
}

void cancel_pending_tasks() {
  for (const auto& [id, task] : std::exchange(pending, {})) KillTimer(nullptr, id);
}

}  // namespace tavoru::win32
