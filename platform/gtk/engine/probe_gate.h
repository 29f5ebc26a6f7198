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
#include <optional>

namespace tavoru::gtk {

class ProbeGate {
 public:
  using Clock = std::chrono::steady_clock;
  // A spinning thread uses all of the time from the moment it starts; one
  // that started late in the last interval shows in the next one.
  static constexpr double kBusyShare = 0.3;
  static constexpr std::chrono::seconds kProbeAnywayAfter{60};

  // `cpu`: the CPU time the page processes' threads have used so far, if it
  // could be read; `last_answer`: when the page last answered.
  bool probe_now(Clock::time_point now, std::optional<std::chrono::nanoseconds> cpu, Clock::time_point last_answer) {
    const bool busy = !cpu || !last_ || busy_since_last(now, *cpu);
    last_ = cpu ? std::optional<Sample>({now, *cpu}) : std::nullopt;
    return busy || now - last_answer >= kProbeAnywayAfter;
  }

 private:
  struct Sample {
    Clock::time_point at;
    std::chrono::nanoseconds cpu;
  };

  bool busy_since_last(Clock::time_point now, std::chrono::nanoseconds cpu) const {
    // Less than before: a process went and another took its place.
    if (cpu < last_->cpu) return true;
    const auto elapsed = std::chrono::duration<double>(now - last_->at);
    return std::chrono::duration<double>(cpu - last_->cpu) >= kBusyShare * elapsed;
  }

  std::optional<Sample> last_;
};

}  // namespace tavoru::gtk
