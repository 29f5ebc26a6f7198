#pragma once

#include <chrono>
#include <functional>

#include "platform/api.h"

namespace tavoru::commands {

// What the program keeps for its page commands for as long as it runs: the
// clock they read, the system's or a test's. A command that remembers
// something between calls keeps it here as well, never in a global.
struct CommandServices {
  using Clock = std::chrono::system_clock;
  std::function<Clock::time_point()> now = Clock::now;
};

// What a command's handler is given beside its call: the running
// application and what the program keeps for its commands.
struct CommandContext {
  platform::App& app;
  CommandServices& program;
};

}  // namespace tavoru::commands
