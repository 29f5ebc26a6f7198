#include "main_window/main_window.h"

#include "base/identity.h"
#include "base/service_config.h"
#include "base/url.h"
#include "page_rules/page_guard.h"
#include "page_rules/page_recovery.h"
#include "main_window/page_zoom.h"
#include "page_rules/reconnect.h"

namespace tavoru::main_window {

void create_main_window(platform::App& app, bool visible) {
  const auto root = base::parse_url(base::kServiceOrigin);
  if (!root) return;

  platform::WindowSettings settings;
  settings.label = std::string(kMainWindowLabel);
  settings.url = root->href();
  settings.title = std::string(base::kProductName);
  settings.inner_size = {1180, 780};
  settings.min_inner_size = platform::LogicalSize{380, 560};
  settings.centered = true;
  settings.visible = visible;
  settings.browser_keys = true;
  settings.zoom = remembered_page_zoom(app);
  settings.on_zoom_changed = [&app](double zoom) { remember_page_zoom(app, zoom); };
  settings.on_page_load =
      page_rules::keep_reaching_service(app, settings.label, page_rules::WhileUnreachable::ShowOfflinePage);
  page_rules::guard_pages(app, settings);

  auto built = app.build_window(std::move(settings));
  if (!built) return;
  built.value()->add_event_listener([&app](platform::Window& window, platform::WindowEvent& event) {
    handle_main_close_request(app, window, event);
  });
}

void show_main_window(platform::App& app) {
  const auto window = app.window(kMainWindowLabel);
  if (!window) {
    create_main_window(app, true);
    return;
  }
  // A page given up comes back when the user asks for the window.
  page_rules::bring_back_given_up_page(app, kMainWindowLabel);
  window->unminimize().drop();
  window->show().drop();
  window->set_focus().drop();
}

void handle_main_close_request(platform::App& app, platform::Window& window, platform::WindowEvent& event) {
  if (event.kind() != platform::WindowEventKind::CloseRequested) return;
  event.cancel_close();
  if (app.tray_shown()) {
    window.hide().drop();
  } else {
    window.minimize().drop();
  }
}

void keep_reachable_without_tray(platform::App& app) {
  app.run_later(kTrayWait, [&app] {
    if (app.tray_shown()) return;
    const auto window = app.window(kMainWindowLabel);
    if (!window) return;
    const auto visible = window->is_visible();
    if (visible && *visible) return;
    window->minimize().drop();
  });
}

}  // namespace tavoru::main_window
