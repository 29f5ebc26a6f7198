#pragma once

// Marks on the way from the spawn to the main page, for the start-up
// benchmark: with TAVORU_STARTUP_TIMELINE set, each mark goes to the
// standard error stream as "tavoru-timeline <name> <wall clock in µs>", on
// the same clock the pages' navigation timing uses. Without it a mark costs
// one test of a flag.

#include <string_view>

namespace tavoru::gtk {

void mark_startup(std::string_view name);

}  // namespace tavoru::gtk
