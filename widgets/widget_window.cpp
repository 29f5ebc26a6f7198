#include "widgets/widget_window.h"

#include <algorithm>

#include "base/service_config.h"
#include "base/url.h"
#include "main_window/main_window.h"
#include "page_rules/page_guard.h"
#include "page_rules/reconnect.h"
#include "state/widget_code.h"
#include "state/widget_position.h"

namespace tavoru::widgets {
namespace {

constexpr double kEdgeMargin = 24;
constexpr platform::LogicalPosition kPositionWithoutMonitor{40, 40};
constexpr std::string_view kWidgetWindowTitle = "Tavoru \xC2\xB7 Widgets";  // U+00B7 in UTF-8

platform::WindowSettings widget_window_settings(platform::App& app, std::string url,
                                                platform::LogicalPosition position) {
  platform::WindowSettings settings;
  settings.label = std::string(kWidgetWindowLabel);
  settings.url = std::move(url);
  settings.title = std::string(kWidgetWindowTitle);
  settings.inner_size = {kWidgetWidth, kWidgetHeight};
  settings.position = position;
  settings.visible = true;
  settings.decorations = false;
  settings.resizable = false;
  settings.transparent = true;
  settings.always_on_bottom = true;
  settings.skip_taskbar = true;
  settings.focused = false;
  // Part of the desktop, not a browser: no Reload, Print or Save as.
  settings.context_menu = false;
  // The main page has the first claim on the engine the windows share.
  settings.page_waits_for_earlier = true;
  // The widgets keep drawing whatever the main window's pages (and the
  // frames of other sites in them) do to their own process. The second
  // process costs some 40 MiB of PSS.
  settings.own_page_process = true;
  page_rules::guard_pages(app, settings);
  // The window is transparent: until its page loads it shows the desktop.
  settings.on_page_load = page_rules::keep_reaching_service(app, settings.label, page_rules::WhileUnreachable::ShowNothing);
  return settings;
}

// The stored position, unless the window would land where no monitor shows
// it (one that has been unplugged since, say).
platform::LogicalPosition initial_position(platform::App& app) {
  const auto fallback = default_widget_position(app.primary_monitor());
  const auto stored = state::read_state(app, state::kPositionFile);
  if (stored && is_on_some_monitor(*stored, app.monitors())) return *stored;
  return fallback;
}

}  // namespace

std::string widget_page_url(std::string_view code) {
  std::string url(base::kServiceOrigin);
  url += "/mesa/?t=";
  url += code;
  return url;
}

platform::LogicalPosition default_widget_position(const std::optional<platform::Monitor>& primary) {
  if (!primary) return kPositionWithoutMonitor;
  // The top-right corner of the primary monitor, wherever it lies on the
  // desktop: a primary that is not at the desktop's origin keeps the widgets.
  const double s = primary->scale_factor;
  const double left = primary->position.x / s;
  const double top = primary->position.y / s;
  const double logical_width = primary->size.width / s;
  return {left + std::max(logical_width - kWidgetWidth - kEdgeMargin, 0.0), top + kEdgeMargin};
}

bool is_on_some_monitor(platform::LogicalPosition position, const std::vector<platform::Monitor>& monitors) {
  return std::ranges::any_of(monitors, [&](const platform::Monitor& monitor) {
    const double s = monitor.scale_factor;
    const double left = monitor.position.x / s;
    const double top = monitor.position.y / s;
    const double right = left + monitor.size.width / s;
    const double bottom = top + monitor.size.height / s;
    return position.x < right && position.x + kWidgetWidth > left && position.y < bottom &&
           position.y + kWidgetHeight > top;
  });
}

void open_widget_window(platform::App& app) {
  const std::optional<std::string> code = state::read_state(app, state::kWidgetCodeFile);
  if (!code) return;

  const auto page = base::parse_url(widget_page_url(*code));
  if (const auto existing = app.window(kWidgetWindowLabel)) {
    if (page) existing->navigate(page->href()).drop();
    existing->show().drop();
    return;
  }
  if (!page) return;

  auto built = app.build_window(widget_window_settings(app, page->href(), initial_position(app)));
  if (!built) return;
  const auto& window = built.value();
  window->attach_to_desktop().drop();
  window->add_event_listener([&app](platform::Window& w, platform::WindowEvent& event) {
    handle_widget_window_event(app, w, event);
  });
}

void handle_widget_window_event(platform::App& app, platform::Window& window, platform::WindowEvent& event) {
  switch (event.kind()) {
    case platform::WindowEventKind::Moved: {
      // Both read from the window, so position and scale describe the same
      // moment.
      const auto position = window.outer_position();
      const auto scale = window.scale_factor();
      if (!position || !scale) return;
      state::write_state(app, state::kPositionFile, platform::LogicalPosition{position->x / *scale, position->y / *scale})
          .drop();
      return;
    }
    case platform::WindowEventKind::CloseRequested:
      event.cancel_close();
      window.hide().drop();
      return;
    case platform::WindowEventKind::Other:
      return;
  }
}

}  // namespace tavoru::widgets
