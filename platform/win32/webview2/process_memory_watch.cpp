#include "platform/win32/webview2/process_memory_watch.h"

#include <psapi.h>

#include <algorithm>
#include <utility>

#include "platform/win32/system/timers.h"
#include "platform/win32/webview2/callback.h"

namespace tavoru::win32::webview2 {
namespace {

// The exit code of a process ended from outside, not by its own failure.
constexpr UINT kEndedExitCode = 1;

// What the handle must allow: its times and memory (GetProcessMemoryInfo
// needs PROCESS_VM_READ besides a query right) and its end.
constexpr DWORD kWeighAndEnd = PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE;

bool earlier(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) < 0; }

// How many views' top documents the renderer serves, by the engine's
// snapshot of its frames (the top document is the one of kind MAIN_FRAME).
unsigned top_documents_served(ICoreWebView2ProcessExtendedInfo& process) {
  ComPtr<ICoreWebView2FrameInfoCollection> frames;
  ComPtr<ICoreWebView2FrameInfoCollectionIterator> each;
  // A renderer that runs no frame has the collection null.
  if (FAILED(process.get_AssociatedFrameInfos(frames.put())) || !frames || FAILED(frames->GetIterator(each.put())) ||
      !each) {
    return 0;
  }
  unsigned served = 0;
  BOOL more = FALSE;
  for (each->get_HasCurrent(&more); more;) {
    ComPtr<ICoreWebView2FrameInfo> frame;
    if (SUCCEEDED(each->GetCurrent(frame.put())) && frame) {
      COREWEBVIEW2_FRAME_KIND kind = COREWEBVIEW2_FRAME_KIND_UNKNOWN;
      const auto described = frame.as<ICoreWebView2FrameInfo2>(IID_ICoreWebView2FrameInfo2);
      // A frame the snapshot does not describe is counted as a page: ending
      // its renderer could take it.
      if (!described || FAILED(described->get_FrameKind(&kind)) || kind == COREWEBVIEW2_FRAME_KIND_MAIN_FRAME ||
          kind == COREWEBVIEW2_FRAME_KIND_UNKNOWN) {
        ++served;
      }
    }
    if (FAILED(each->MoveNext(&more))) break;
  }
  return served;
}

}  // namespace

EndOverLimit system_end_over_limit(OpenProcessCall open_process) {
  return [open_process = std::move(open_process)](std::uint32_t process_id, std::uint64_t limit_bytes,
                                                  FILETIME listed_at) {
    HANDLE process = open_process(kWeighAndEnd, FALSE, process_id);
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
  // What a renderer serves is told by runtimes from 1.0.2478.35 on
  // (ICoreWebView2Environment13); an older one's pages keep the engine's
  // own bounds, since ending a renderer blind could take every window's page.
  const auto listing = environment_().as<ICoreWebView2Environment13>(IID_ICoreWebView2Environment13);
  if (!listing) return;
  FILETIME listed_at{};
  GetSystemTimeAsFileTime(&listed_at);
  const auto answered = make_handler<ICoreWebView2GetProcessExtendedInfosCompletedHandler>(
      [weak = weak_from_this(), listed_at](HRESULT result, ICoreWebView2ProcessExtendedInfoCollection* processes) {
        const auto alive = weak.lock();
        if (alive && SUCCEEDED(result) && processes) alive->end_runaways(*processes, listed_at);
        return S_OK;
      });
  listing->GetProcessExtendedInfos(answered.get());
}

void ProcessMemoryWatch::end_runaways(ICoreWebView2ProcessExtendedInfoCollection& processes, FILETIME listed_at) {
  UINT32 count = 0;
  if (FAILED(processes.get_Count(&count))) return;
  const double end_at = limits_.end_at > 0 ? limits_.end_at : 1.0;
  const auto limit_bytes = static_cast<std::uint64_t>(end_at * limits_.limit_mib * 1024 * 1024);
  for (UINT32 index = 0; index < count; ++index) {
    ComPtr<ICoreWebView2ProcessExtendedInfo> extended;
    ComPtr<ICoreWebView2ProcessInfo> process;
    COREWEBVIEW2_PROCESS_KIND kind = COREWEBVIEW2_PROCESS_KIND_BROWSER;
    INT32 id = 0;
    if (FAILED(processes.GetValueAtIndex(index, extended.put())) || !extended ||
        FAILED(extended->get_ProcessInfo(process.put())) || !process || FAILED(process->get_Kind(&kind)) ||
        FAILED(process->get_ProcessId(&id))) {
      continue;
    }
    // Only page processes: the browser's end takes every view with it, and
    // the others hold no page.
    if (kind != COREWEBVIEW2_PROCESS_KIND_RENDERER || id <= 0) continue;
    if (top_documents_served(*extended.get()) > 1) continue;
    end_(static_cast<std::uint32_t>(id), limit_bytes, listed_at);
  }
}

}  // namespace tavoru::win32::webview2
