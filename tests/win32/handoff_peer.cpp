// A start of the program as far as the instance guard goes: argument 1 is the
// instance identifier. Ends with the hand-off exit code after handing over,
// or with kBecameRunningInstance when no instance was running.

#include "base/handoff.h"
#include "platform/win32/desktop/instance_guard.h"
#include "platform/win32/system/process_context.h"

namespace {
constexpr int kBecameRunningInstance = 10;
constexpr int kUsage = 2;
}  // namespace

int wmain() {
  const auto arguments = tavoru::win32::command_line_arguments();
  if (arguments.size() < 2) return kUsage;
  auto guard = tavoru::win32::acquire_instance(arguments[1], [](tavoru::base::Handoff) {});
  if (!guard) return tavoru::base::kHandoffPolicy.later_start_exit_code;
  return kBecameRunningInstance;
}
