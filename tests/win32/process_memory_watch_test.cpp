// The end of a page process that outgrows the program's memory limit: which
// of the engine's processes are weighed, and the system's own weighing and
// ending, on a real process.

#include "platform/win32/webview2/process_memory_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "test_support.h"
#include "webview2/fake_engine.h"

namespace tavoru::win32::webview2 {
namespace {

using testing::FakeEnvironment;

constexpr std::uint64_t kMiB = 1024 * 1024;

platform::PageMemoryLimits limits(std::uint32_t limit_mib, std::chrono::milliseconds every) {
  return {.limit_mib = limit_mib,
          .free_caches_at = 0.5,
          .free_all_at = 0.75,
          .end_at = 1.5,
          .check_every = every,
          .relieve_every = every};
}

struct Offered {
  std::uint32_t id;
  std::uint64_t limit_bytes;
  bool operator==(const Offered&) const = default;
};

class ProcessMemoryWatchTest : public ::testing::Test {
 protected:
  ProcessMemoryWatchTest() {
    // The engine's processes for two views (Microsoft's reference,
    // COREWEBVIEW2_PROCESS_KIND and ICoreWebView2ProcessExtendedInfo): its
    // browser, three page processes (one serving the main window's page and a
    // frame, one only a foreign frame, and one the pages of both views, as
    // the process model page says a renderer may for views of one data
    // folder), its GPU process and a utility process.
    // Pages: learn.microsoft.com/microsoft-edge/webview2/reference/win32/webview2-idl#corewebview2_process_kind,
    // learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2processextendedinfo,
    // learn.microsoft.com/microsoft-edge/webview2/concepts/process-model.
    environment_->processes = {
        {4100, COREWEBVIEW2_PROCESS_KIND_BROWSER, {}},
        {4200, COREWEBVIEW2_PROCESS_KIND_RENDERER, {COREWEBVIEW2_FRAME_KIND_MAIN_FRAME, COREWEBVIEW2_FRAME_KIND_IFRAME}},
        {4300, COREWEBVIEW2_PROCESS_KIND_RENDERER, {COREWEBVIEW2_FRAME_KIND_IFRAME}},
        {4350, COREWEBVIEW2_PROCESS_KIND_RENDERER,
         {COREWEBVIEW2_FRAME_KIND_MAIN_FRAME, COREWEBVIEW2_FRAME_KIND_IFRAME, COREWEBVIEW2_FRAME_KIND_MAIN_FRAME}},
        {4400, COREWEBVIEW2_PROCESS_KIND_GPU, {}},
        {4500, COREWEBVIEW2_PROCESS_KIND_UTILITY, {}}};
  }

  // The engine answers the listing later, on the UI thread.
  void check_and_wait(ProcessMemoryWatch& watch, std::size_t offers) {
    watch.check();
    win32::testing::pump_messages_until([&] { return offered_.size() >= offers; }, std::chrono::seconds(2));
  }

  std::shared_ptr<ProcessMemoryWatch> start(const platform::PageMemoryLimits& chosen) {
    return ProcessMemoryWatch::start([this] { return ComPtr<ICoreWebView2Environment>(environment_.get()); }, chosen,
                                     [this](std::uint32_t id, std::uint64_t limit_bytes, FILETIME) {
                                       offered_.push_back({id, limit_bytes});
                                       return false;
                                     });
  }

  ComPtr<FakeEnvironment> environment_ = ComPtr<FakeEnvironment>::adopt(new FakeEnvironment);
  std::vector<Offered> offered_;
};

TEST_F(ProcessMemoryWatchTest, OnlyPageProcessesOfOneViewAtMostAreWeighedAgainstTheLimitTheProgramGave) {
  const auto watch = start(limits(1024, std::chrono::hours(1)));
  ASSERT_TRUE(watch);
  check_and_wait(*watch, 2);
  win32::testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(50));
  const std::uint64_t end_at = 1536 * kMiB;  // half as large again as the limit
  // 4350 serves both windows' pages: ending it for one page's growth would
  // take both.
  EXPECT_EQ(offered_, (std::vector<Offered>{{4200, end_at}, {4300, end_at}}));
}

TEST_F(ProcessMemoryWatchTest, TheProcessesAreWeighedAgainEachIntervalWhileTheWatchLives) {
  auto watch = start(limits(256, std::chrono::milliseconds(20)));
  ASSERT_TRUE(watch);
  win32::testing::pump_messages_until([&] { return offered_.size() >= 4; }, std::chrono::seconds(5));
  EXPECT_GE(offered_.size(), 4u) << "two checks";
  watch.reset();
  const auto before = offered_.size();
  win32::testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(offered_.size(), before);
}

TEST_F(ProcessMemoryWatchTest, NothingIsWatchedWithoutALimitOrOnARuntimeThatCannotListItsProcesses) {
  EXPECT_FALSE(start(limits(0, std::chrono::milliseconds(20)))) << "the engine's own limits";

  // What a renderer serves came with ICoreWebView2Environment13
  // (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2environment13):
  // a runtime with GetProcessInfos alone cannot tell which pages an end takes.
  for (const IID& newer :
       {IID_ICoreWebView2Environment11, IID_ICoreWebView2Environment12, IID_ICoreWebView2Environment13}) {
    environment_->lack(newer);
  }
  const auto watch = start(limits(1024, std::chrono::hours(1)));
  ASSERT_TRUE(watch);
  watch->check();
  win32::testing::pump_messages_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(offered_.empty());
}

// A real process, held suspended: weighed and ended by the system's calls
// (GetProcessMemoryInfo, TerminateProcess), and left alone when it is under
// the limit or started after the engine listed its processes, which is then
// another program under a reused identifier.
TEST(SystemEndOverLimit, EndsAProcessOverTheLimitThatWasListedAndNoOther) {
  std::wstring command_line = L"\"" + win32::testing::program_folder() + L"tavoru_handoff_peer.exe\"";
  FILETIME before_start{};
  GetSystemTimeAsFileTime(&before_start);
  Sleep(20);  // the system's clock moves in steps
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             nullptr, &startup, &started));
  CloseHandle(started.hThread);
  Sleep(20);
  FILETIME listed{};
  GetSystemTimeAsFileTime(&listed);
  const auto end = system_end_over_limit();

  EXPECT_FALSE(end(started.dwProcessId, 0, before_start)) << "started after the listing";
  EXPECT_FALSE(end(started.dwProcessId, 1ull << 40, listed)) << "under the limit";
  EXPECT_EQ(WaitForSingleObject(started.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // GetProcessMemoryInfo's reference: the handle needs PROCESS_VM_READ
  // besides PROCESS_QUERY_(LIMITED_)INFORMATION. Wine does not check it, so
  // the rights asked for are read where the process is opened.
  // (learn.microsoft.com/windows/win32/api/psapi/nf-psapi-getprocessmemoryinfo)
  std::vector<DWORD> asked;
  const auto end_recording = system_end_over_limit([&](DWORD access, BOOL inherit, DWORD id) {
    asked.push_back(access);
    return OpenProcess(access, inherit, id);
  });
  EXPECT_TRUE(end_recording(started.dwProcessId, 0, listed));
  ASSERT_EQ(asked.size(), 1u);
  const DWORD needed = PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE;
  EXPECT_EQ(asked[0] & needed, needed);
  EXPECT_EQ(WaitForSingleObject(started.hProcess, 5000), WAIT_OBJECT_0);
  if (WaitForSingleObject(started.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 0);
  CloseHandle(started.hProcess);
}

}  // namespace
}  // namespace tavoru::win32::webview2
