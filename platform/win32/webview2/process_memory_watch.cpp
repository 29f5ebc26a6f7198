#include "platform/win32/webview2/process_memory_watch.h"

#include <psapi.h>

#include <algorithm>
#include <utility>

#include "platform/win32/system/timers.h"

namespace tavoru::win32::webview2 {
namespace {

// The exit code of a process ended from outside, not by its own failure.
constexpr UINT kEndedExitCode = 1;

bool earlier(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) < 0; }

}  // namespace

EndOverLimit system_end_over_limit() {
  return [](std::uint32_t process_id, std::uint64_t limit_bytes, FILETIME listed_at) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, process_id);
    if (!process) return false;
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    // The handle holds the process measured to the one ended. Its size is
    // what it holds in memory or has committed of its own, whichever is
    // larger: a page paged out to disk still counts.
    const bool over =
        GetProcessTimes(process, &created, &exited, &kernel, &user) && earlier(created, listed_at) &&
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters) &&
        std::max<std::uint64_t>(counters.WorkingSetSize, counters.PrivateUsage) > limit_bytes;
    const bool ended = over && TerminateProcess(process, kEndedExitCode);
    CloseHandle(process);
    return ended;
  };
}

std::shared_ptr<ProcessMemoryWatch> ProcessMemoryWatch::start(CurrentEnvironment environment,
                                                              const platform::PageMemoryLimits& limits,
                                                              EndOverLimit end) {
  if (limits.limit_mib == 0 || limits.check_every.count() <= 0 || !environment || !end) return nullptr;
  auto watch = std::make_shared<ProcessMemoryWatch>(std::move(environment), limits, std::move(end));
  watch->check_later();
  return watch;
}

ProcessMemoryWatch::ProcessMemoryWatch(CurrentEnvironment environment, const platform::PageMemoryLimits& limits,
                                       EndOverLimit end)
    : environment_(std::move(environment)), limits_(limits), end_(std::move(end)) {}

void ProcessMemoryWatch::check_later() {
  run_later(limits_.check_every, [weak = weak_from_this()] {
    if (const auto alive = weak.lock()) {
      alive->check();
      alive->check_later();
    }
  });
}

void ProcessMemoryWatch::check() {
  // An older runtime cannot list its processes: its pages keep the engine's
  // own bounds.
  const auto listing = environment_().as<ICoreWebView2Environment8>(IID_ICoreWebView2Environment8);
  if (!listing) return;
  FILETIME listed_at{};
  GetSystemTimeAsFileTime(&listed_at);
  ComPtr<ICoreWebView2ProcessInfoCollection> processes;
  UINT32 count = 0;
  if (FAILED(listing->GetProcessInfos(processes.put())) || !processes || FAILED(processes->get_Count(&count))) return;
  const double end_at = limits_.end_at > 0 ? limits_.end_at : 1.0;
  const auto limit_bytes = static_cast<std::uint64_t>(end_at * limits_.limit_mib * 1024 * 1024);
  for (UINT32 index = 0; index < count; ++index) {
    ComPtr<ICoreWebView2ProcessInfo> process;
    COREWEBVIEW2_PROCESS_KIND kind = COREWEBVIEW2_PROCESS_KIND_BROWSER;
    INT32 id = 0;
    if (FAILED(processes->GetValueAtIndex(index, process.put())) || !process || FAILED(process->get_Kind(&kind)) ||
        FAILED(process->get_ProcessId(&id))) {
      continue;
    }
    // Only page processes: the browser's end takes every view with it, and
    // the others hold no page.
    if (kind != COREWEBVIEW2_PROCESS_KIND_RENDERER || id <= 0) continue;
    end_(static_cast<std::uint32_t>(id), limit_bytes, listed_at);
  }
}

}  // namespace tavoru::win32::webview2
