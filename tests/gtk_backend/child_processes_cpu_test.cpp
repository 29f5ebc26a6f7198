#include "platform/gtk/engine/child_processes_cpu.h"
#include "platform/gtk/engine/probe_gate.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace tavoru::gtk {
namespace {

using namespace std::chrono_literals;

[[noreturn]] void spin() {
  // Each step reads and writes memory, so the loop is not optimised away.
  volatile unsigned n = 0;
  for (;;) n = n + 1;
}

enum class Child { Spins, Sleeps, SleepsWithASpinningChild };

// In a process group of its own, which ends with it.
class ChildProcess {
 public:
  explicit ChildProcess(Child kind) : pid_(fork()) {
    if (pid_ != 0) {
      setpgid(pid_, pid_);
      std::this_thread::sleep_for(100ms);
      return;
    }
    setpgid(0, 0);
    if (kind == Child::Spins) spin();
    if (kind == Child::SleepsWithASpinningChild && fork() == 0) spin();
    for (;;) pause();
  }
  ~ChildProcess() {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

 private:
  pid_t pid_;
};

std::chrono::nanoseconds total(const std::optional<ProcessCpuTimes>& times) {
  std::chrono::nanoseconds sum{0};
  if (times) {
    for (const auto& [pid, time] : *times) sum += time;
  }
  return sum;
}

std::chrono::nanoseconds used_over(std::chrono::milliseconds span) {
  const auto before = child_processes_main_thread_cpu();
  std::this_thread::sleep_for(span);
  const auto after = child_processes_main_thread_cpu();
  EXPECT_TRUE(before && after);
  return total(after) - total(before);
}

TEST(ChildProcessesCpu, CountsWhatChildrenAndTheirChildrenUsed) {
  EXPECT_EQ(child_processes_main_thread_cpu(), ProcessCpuTimes{}) << "no children yet";
  {
    ChildProcess child(Child::Spins);
    EXPECT_GE(used_over(600ms), 300ms) << "a child spinning all along";
  }
  {
    ChildProcess child(Child::Sleeps);
    EXPECT_LT(used_over(600ms), 100ms) << "a sleeping child";
  }
  {
    ChildProcess child(Child::SleepsWithASpinningChild);
    EXPECT_GE(used_over(600ms), 300ms) << "a sleeping child's spinning child";
    EXPECT_EQ(child_processes_main_thread_cpu()->size(), 2u);
  }
}

}  // namespace
}  // namespace tavoru::gtk
