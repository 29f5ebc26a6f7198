#include "platform/gtk/engine/child_process_memory_watch.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tavoru::gtk {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kMiB = 1 << 20;

// A child that holds `bytes` of its own, written to so that they are
// resident, and waits; the constructor returns once they are.
class HoldingChild {
 public:
  explicit HoldingChild(std::uint64_t bytes) {
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      void* held = std::malloc(bytes);
      if (!held) _exit(1);
      std::memset(held, 1, bytes);
      if (write(ready[1], "x", 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) std::abort();
    close(ready[0]);
  }
  ~HoldingChild() {
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  // The signal that ended it, once it has ended; 0 while it runs.
  int ended_by() {
    int status = 0;
    if (reaped_ || waitpid(pid_, &status, WNOHANG) != pid_) return reaped_ ? signal_ : 0;
    reaped_ = true;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    return signal_;
  }

 private:
  pid_t pid_ = 0;
  bool reaped_ = false;
  int signal_ = 0;
};

TEST(ChildProcessMemoryWatch, EndsAChildWhoseOwnMemoryPassesTheLimitAndLeavesTheOthers) {
  HoldingChild small(8 * kMiB);
  HoldingChild large(160 * kMiB);
  const ChildProcessMemoryWatch watch(64 * kMiB, 50ms);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (large.ended_by() == 0 && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(large.ended_by(), SIGKILL);
  // Its shared pages (the libraries' among them) do not count.
  for (int look = 0; look < 10; ++look) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(small.ended_by(), 0);
}

}  // namespace
}  // namespace tavoru::gtk
