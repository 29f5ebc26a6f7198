#pragma once

// Addresses the service's own documents hand to the system with no gesture
// of the user's behind them (a window.open() once a request has come back).
// A page that does so in a loop would start a program again and again.

#include <chrono>
#include <cstddef>

#include "page_rules/rate_limit.h"

namespace tavoru::page_rules {

class UnpromptedLaunchLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kLaunches = 3;
  static constexpr Clock::duration kWithin = std::chrono::minutes(1);

  // Whether a launch asked for at `now` goes ahead: at most kLaunches within
  // kWithin. Once a page has asked for more, none until it has asked for
  // nothing for kWithin.
  bool admit(Clock::time_point now);

 private:
  RateLimit launches_{kLaunches, kWithin};
  bool over_ = false;
  Clock::time_point last_asked_{};
};

}  // namespace tavoru::page_rules
