#include "platform/gtk/support/startup_timeline.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>

namespace tavoru::gtk {

void mark_startup(std::string_view name) {
  static const bool wanted = std::getenv("TAVORU_STARTUP_TIMELINE") != nullptr;
  if (!wanted) return;
  std::fprintf(stderr, "tavoru-timeline %.*s %lld\n", static_cast<int>(name.size()), name.data(),
               static_cast<long long>(g_get_real_time()));
  std::fflush(stderr);
}

}  // namespace tavoru::gtk
