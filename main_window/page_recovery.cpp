#include "main_window/page_recovery.h"

namespace tavoru::main_window {

bool ReloadLimit::admit(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= kWithin) reloads_.pop_front();
  if (reloads_.size() >= kReloads) return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace tavoru::main_window
