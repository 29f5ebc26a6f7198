#pragma once

// At most so many events within a sliding window of time: the one count
// behind the page rules' limits (reloads, launches a minute, the service's
// launches without a click).

#include <chrono>
#include <cstddef>
#include <deque>

namespace tavoru::page_rules {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimit(std::size_t most, Clock::duration within) : most_(most), within_(within) {}

  // Whether an event at `now` is within the limit; only an admitted one counts.
  bool admit(Clock::time_point now) {
    while (!admitted_.empty() && now - admitted_.front() >= within_) admitted_.pop_front();
    if (admitted_.size() >= most_) return false;
    admitted_.push_back(now);
    return true;
  }

  void clear() { admitted_.clear(); }

 private:
  std::size_t most_;
  Clock::duration within_;
  std::deque<Clock::time_point> admitted_;
};

}  // namespace tavoru::page_rules
