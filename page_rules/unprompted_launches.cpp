/*
 * Passes launches through a sliding-window count, and latches shut once that refuses one.
 */
#include "page_rules/unprompted_launches.h"

namespace tavoru::page_rules {

bool UnpromptedLaunchLimit::admit(Clock::time_point now) {
  if (over_ && now - last_asked_ >= kWithin) {
    over_ = false;
    launches_.clear();
  }
  // Refused asks move this too, so asking every 30 s keeps it shut.
  last_asked_ = now;
  if (over_) return false;
  if (launches_.admit(now)) return true;
  over_ = true;
  return false;
}

}  // namespace tavoru::page_rules
