#pragma once

// Whether a hang probe is worth sending to a page that has been answering.
// A page that never yields keeps its process's thread busy, so while the
// page processes' threads have used little CPU since the last look, none of
// them is spinning and the probe, which wakes both processes several times,
// can wait. A page can also hang without using the CPU (waiting on something
// that never comes), so a page not heard from for a long while is probed
// anyway, as is every page while the CPU time cannot be read. Kept free of
// system calls so the rule can be checked.

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace tavoru::gtk {

// The CPU time each process's main thread has used so far, by pid.
using ProcessCpuTimes = std::map<int, std::chrono::nanoseconds>;

class ProbeGate {
 public:
  using Clock = std::chrono::steady_clock;
  // A spinning thread uses all of the time from the moment it starts, where
  // the page processes of pages at rest use well under 1 %: a spin shows
  // unless it began a moment before the look, and then at the next one.
  static constexpr double kBusyShare = 0.05;
  static constexpr std::chrono::seconds kProbeAnywayAfter{60};

  // `cpu`: the page processes' CPU times now, if they could be read;
  // `last_answer`: when the page last answered.
  bool probe_now(Clock::time_point now, std::optional<ProcessCpuTimes> cpu, Clock::time_point last_answer) {
    const bool busy = !cpu || !last_ || busy_since_last(now, *cpu);
    if (cpu) {
      last_ = std::make_unique<Sample>(Sample{now, std::move(*cpu)});
    } else {
      last_.reset();
    }
    return busy || now - last_answer >= kProbeAnywayAfter;
  }

 private:
  struct Sample {
    Clock::time_point at;
    ProcessCpuTimes cpu;
  };

  bool busy_since_last(Clock::time_point now, const ProcessCpuTimes& cpu) const {
    std::chrono::nanoseconds used{0};
    for (const auto& [pid, time] : cpu) {
      // A process that started since (a page's new process, say) used all
      // of its time since; one that ended counts no more.
      const auto before = last_->cpu.find(pid);
      used += before != last_->cpu.end() && before->second <= time ? time - before->second : time;
    }
    const auto elapsed = std::chrono::duration<double>(now - last_->at);
    return std::chrono::duration<double>(used) >= kBusyShare * elapsed;
  }

  // Behind a pointer rather than in a std::optional: GCC 12 at -O3 takes the
  // map inside an empty optional for read uninitialised when it goes.
  std::unique_ptr<Sample> last_;
};

}  // namespace tavoru::gtk
