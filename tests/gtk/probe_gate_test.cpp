#include "platform/gtk/engine/probe_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tavoru::gtk {
namespace {

using namespace std::chrono_literals;
using Clock = ProbeGate::Clock;

TEST(ProbeGate, ProbesWhenAThreadWasBusyOrThePageSilentForLong) {
  struct Case {
    const char* what;
    std::chrono::milliseconds cpu_used;  // over the 6 s since the first look
    std::chrono::seconds since_answer;
    bool probe;
  } cases[] = {
      {"idle, answered lately", 50ms, 6s, false},
      {"a thread spinning all along", 6000ms, 6s, true},
      {"a spin that began in the last third", 2000ms, 6s, true},
      {"a spin that began in the last second", 900ms, 6s, false},
      {"idle, not heard from for a minute", 0ms, 60s, true},
      {"idle, just under a minute", 0ms, 59s, false},
  };
  for (const auto& c : cases) {
    ProbeGate gate;
    const auto start = Clock::time_point{} + 1h;
    const auto now = start + 6s;
    ASSERT_TRUE(gate.probe_now(start, 10s, start)) << "a first look has nothing to compare with";
    EXPECT_EQ(gate.probe_now(now, 10s + c.cpu_used, now - c.since_answer), c.probe) << c.what;
  }
}

TEST(ProbeGate, ProbesWhileTheTimeCannotBeReadOrWentBack) {
  ProbeGate gate;
  const auto start = Clock::time_point{} + 1h;
  EXPECT_TRUE(gate.probe_now(start, std::nullopt, start));
  EXPECT_TRUE(gate.probe_now(start + 6s, 5s, start + 6s)) << "no earlier reading to compare with";
  EXPECT_FALSE(gate.probe_now(start + 12s, 5s, start + 12s));
  EXPECT_TRUE(gate.probe_now(start + 18s, 1s, start + 18s)) << "a page process went and a new one came";
  EXPECT_FALSE(gate.probe_now(start + 24s, 1s, start + 24s));
  EXPECT_TRUE(gate.probe_now(start + 30s, std::nullopt, start + 30s));
}

}  // namespace
}  // namespace tavoru::gtk
