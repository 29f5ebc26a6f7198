#include "platform/win32/desktop/monitors.h"

#include <shellscalingapi.h>

namespace tavoru::win32 {

double monitor_scale(HMONITOR monitor) {
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0) return 1.0;
  return dpi_x / 96.0;
}

std::optional<platform::Monitor> describe_monitor(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  platform::Monitor described;
  described.position = {info.rcMonitor.left, info.rcMonitor.top};
  described.size = {static_cast<std::uint32_t>(info.rcMonitor.right - info.rcMonitor.left),
                    static_cast<std::uint32_t>(info.rcMonitor.bottom - info.rcMonitor.top)};
  described.scale_factor = monitor_scale(monitor);
  return described;
}

std::optional<platform::Monitor> primary_monitor() {
  return describe_monitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<platform::Monitor> all_monitors() {
  std::vector<platform::Monitor> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        if (auto described = describe_monitor(monitor)) {
          reinterpret_cast<std::vector<platform::Monitor>*>(data)->push_back(*described);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace tavoru::win32
