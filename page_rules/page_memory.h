#pragma once

// How much memory the engine's page processes may take: room for the
// service's own pages (a few hundred MiB at their busiest), and an end to a
// page that keeps growing, which then comes back as after a crash.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/api.h"

namespace tavoru::page_rules {

inline constexpr std::uint32_t kPageMemoryLimitMib = 1024;
// A lower limit may be asked for (the end-to-end tests do, to make a page
// outgrow it quickly); never a higher one, nor one too low for any page.
inline constexpr std::uint32_t kLowestPageMemoryLimitMib = 128;
inline constexpr std::string_view kPageMemoryLimitVariable = "TAVORU_PAGE_MEMORY_LIMIT_MIB";

// The limits, with `lower_limit_mib` (a decimal number of MiB, from the
// environment) in place of kPageMemoryLimitMib when it is a number between
// kLowestPageMemoryLimitMib and that.
platform::PageMemoryLimits page_memory_limits(std::optional<std::string_view> lower_limit_mib);

}  // namespace tavoru::page_rules
