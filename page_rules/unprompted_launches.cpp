#include "page_rules/unprompted_launches.h"

namespace tavoru::page_rules {

bool UnpromptedLaunchLimit::admit(Clock::time_point now) {
  if (over_ && now - last_asked_ >= kWithin) {
    over_ = false;
    launches_.clear();
  }
  last_asked_ = now;
  if (over_) return false;
  while (!launches_.empty() && now - launches_.front() >= kWithin) launches_.pop_front();
  if (launches_.size() >= kLaunches) {
    over_ = true;
    return false;
  }
  launches_.push_back(now);
  return true;
}

}  // namespace tavoru::page_rules
