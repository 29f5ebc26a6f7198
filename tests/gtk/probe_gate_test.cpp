#include "platform/gtk/engine/probe_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tavoru::gtk {
namespace {

using namespace std::chrono_literals;
using Clock = ProbeGate::Clock;

const auto kStart = Clock::time_point{} + 1h;

TEST(ProbeGate, ProbesWhenAThreadWasBusyOrThePageSilentForLong) {
  struct Case {
    const char* what;
    std::chrono::milliseconds page_used, network_used;  // over the 6 s since the first look
    std::chrono::seconds since_answer;
    bool probe;
  } cases[] = {
      {"at rest, answered lately", 20ms, 30ms, 6s, false},
      {"a page thread spinning all along", 6000ms, 0ms, 6s, true},
      {"a spin that began in the last second", 900ms, 0ms, 6s, true},
      {"a spin that began a moment before the look", 200ms, 0ms, 6s, false},
      {"a busy network process", 0ms, 1000ms, 6s, true},
      {"at rest, not heard from for a minute", 0ms, 0ms, 60s, true},
      {"at rest, just under a minute", 0ms, 0ms, 59s, false},
  };
  for (const auto& c : cases) {
    ProbeGate gate;
    const auto now = kStart + 6s;
    ASSERT_TRUE(gate.probe_now(kStart, ProcessCpuTimes{{10, 10s}, {11, 4s}}, kStart))
        << "a first look has nothing to compare with";
    EXPECT_EQ(gate.probe_now(now, ProcessCpuTimes{{10, 10s + c.page_used}, {11, 4s + c.network_used}},
                             now - c.since_answer),
              c.probe)
        << c.what;
  }
}

TEST(ProbeGate, CountsAProcessThatCameSinceWithAllItsTime) {
  ProbeGate gate;
  // A page process that spun for a long while was ended and another took
  // its place, which spins too: less CPU in all than before, but all of the
  // new process's time is since the last look.
  ASSERT_TRUE(gate.probe_now(kStart, ProcessCpuTimes{{10, 30s}, {11, 4s}}, kStart));
  EXPECT_TRUE(gate.probe_now(kStart + 18s, ProcessCpuTimes{{12, 5s}, {11, 4s}}, kStart + 18s));
  // The process that ended is forgotten; at rest, no probe.
  EXPECT_FALSE(gate.probe_now(kStart + 24s, ProcessCpuTimes{{12, 5s}, {11, 4s}}, kStart + 24s));
  // A pid used again by a process that has used less than the one before.
  EXPECT_TRUE(gate.probe_now(kStart + 30s, ProcessCpuTimes{{12, 2s}, {11, 4s}}, kStart + 30s));
}

TEST(ProbeGate, ProbesWhileTheTimesCannotBeRead) {
  ProbeGate gate;
  EXPECT_TRUE(gate.probe_now(kStart, std::nullopt, kStart));
  EXPECT_TRUE(gate.probe_now(kStart + 6s, ProcessCpuTimes{{10, 5s}}, kStart + 6s)) << "no earlier look to compare";
  EXPECT_FALSE(gate.probe_now(kStart + 12s, ProcessCpuTimes{{10, 5s}}, kStart + 12s));
  EXPECT_TRUE(gate.probe_now(kStart + 18s, std::nullopt, kStart + 18s));
}

}  // namespace
}  // namespace tavoru::gtk
