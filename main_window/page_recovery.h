#pragma once

// Bringing a page back after the web engine's page process died under it or
// stopped answering, without reloading for ever a page that keeps doing it.

#include <chrono>
#include <deque>
#include <string_view>

#include "platform/api.h"

namespace tavoru::main_window {

// Told to the user when a window's page is given up.
inline constexpr std::string_view kPageGivenUpTitle = "O Tavoru parou de exibir a página";
inline constexpr std::string_view kPageGivenUpBody =
    "A página parou de funcionar várias vezes seguidas. Saia do Tavoru pelo ícone na bandeja e abra-o de novo.";

class ReloadLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kReloads = 3;
  static constexpr Clock::duration kWithin = std::chrono::minutes(1);

  // Whether another reload is due at `now`: at most kReloads within kWithin.
  bool admit(Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;
};

}  // namespace tavoru::main_window
