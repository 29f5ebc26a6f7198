#include "page_rules/page_memory.h"

#include <charconv>

namespace tavoru::page_rules {
namespace {

std::uint32_t chosen_limit(std::optional<std::string_view> lower_limit_mib) {
  if (!lower_limit_mib) return kPageMemoryLimitMib;
  std::uint32_t asked = 0;
  const char* end = lower_limit_mib->data() + lower_limit_mib->size();
  const auto [stop, error] = std::from_chars(lower_limit_mib->data(), end, asked);
  if (error != std::errc() || stop != end) return kPageMemoryLimitMib;
  if (asked < kLowestPageMemoryLimitMib || asked > kPageMemoryLimitMib) return kPageMemoryLimitMib;
  return asked;
}

}  // namespace

platform::PageMemoryLimits page_memory_limits(std::optional<std::string_view> lower_limit_mib) {
  return {
      .limit_mib = chosen_limit(lower_limit_mib),
      // Caches go at half the limit, everything the engine can rebuild at
      // three quarters; a process half as large again as the limit is ended.
      .free_caches_at = 0.5,
      .free_all_at = 0.75,
      .end_at = 1.5,
      // A page grows by at most what it allocates between two looks; one
      // that allocates without yielding is caught by the hang rule too.
      .check_every = std::chrono::seconds(5),
      // Weighing what it could free reads every mapping of a page process
      // in that process (some 10 ms each), all day long; its caches can
      // wait, and the engine frees them anyway once the system runs short.
      .relieve_every = std::chrono::minutes(5),
  };
}

}  // namespace tavoru::page_rules
