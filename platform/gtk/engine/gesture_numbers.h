#pragma once

// Numbers the user's gestures in a window: each click and each key press
// starts a new one, but a key held down is one gesture however often the
// keyboard repeats it, so that a page cannot turn one press into a launch
// at every repeat. Kept free of system calls so the rule can be checked.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace tavoru::gtk {

class GestureNumbers {
 public:
  // `next` hands out numbers that are unique across the application.
  explicit GestureNumbers(std::function<std::uint64_t()> next) : next_(std::move(next)) {}

  void click() { current_ = next_(); }
  // A press of `key` (a hardware key code): a repeat while it is held is not
  // a new gesture.
  void key_pressed(unsigned key) {
    if (held_.insert(key).second || !current_) current_ = next_();
  }
  void key_released(unsigned key) { held_.erase(key); }
  // The window lost the keyboard: releases it will not see.
  void keys_lost() { held_.clear(); }

  // The gesture that a request the engine says the user started carries. One
  // the window did not see (from an input method, say) still counts once.
  std::optional<std::uint64_t> current() {
    if (!current_) current_ = next_();
    return current_;
  }

 private:
  std::function<std::uint64_t()> next_;
  std::optional<std::uint64_t> current_;
  std::set<unsigned> held_;
};

}  // namespace tavoru::gtk
