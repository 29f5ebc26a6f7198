#include "platform/gtk/windows/monitors.h"

#include <gtk/gtk.h>

namespace tavoru::gtk {

namespace {

platform::Monitor describe(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  platform::Monitor out;
  out.position = {area.x * scale, area.y * scale};
  out.size = {static_cast<std::uint32_t>(area.width * scale), static_cast<std::uint32_t>(area.height * scale)};
  out.scale_factor = scale;
  return out;
}

}  // namespace

std::optional<platform::Monitor> primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor_at_point(display, 0, 0);
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

std::vector<platform::Monitor> all_monitors() {
  std::vector<platform::Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int index = 0; index < count; ++index) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, index)) monitors.push_back(describe(monitor));
  }
  return monitors;
}

}  // namespace tavoru::gtk
