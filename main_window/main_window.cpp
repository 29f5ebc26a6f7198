#include "main_window/main_window.h"

#include <algorithm>
#include <array>

#include "base/identity.h"
#include "base/service_config.h"
#include "base/url.h"
#include "main_window/popup_hosts.h"
#include "main_window/reconnect.h"

namespace tavoru::main_window {
namespace {

// Addresses worth handing to the system: web pages, mail and phone links.
// Anything else (local files, network shares, scripts, custom handlers) is
// not the service's to start from a page.
constexpr std::array<std::string_view, 4> kExternalSchemes = {"http", "https", "mailto", "tel"};

bool may_open_externally(const base::Url& url) {
  return std::ranges::find(kExternalSchemes, url.scheme) != kExternalSchemes.end();
}

// Sign-in pop-ups are web pages: a file: or ftp: address naming an allowed
// host (a network share, say) must not load inside the app.
bool may_open_inside(const base::Url& url) {
  return (url.scheme == "https" || url.scheme == "http") && url.host &&
         host_matches_popup_hosts(*url.host, base::kPopupHosts);
}

}  // namespace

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
  settings.on_page_load = keep_reaching_service(app, settings.label, WhileUnreachable::ShowOfflinePage);
  settings.on_new_window = [&app](const std::string& url) { return handle_new_window_request(app, url); };

  auto built = app.build_window(std::move(settings));
  if (!built) return;
  built.value()->add_event_listener(handle_main_close_request);
}

void show_main_window(platform::App& app) {
  const auto window = app.window(kMainWindowLabel);
  if (!window) {
    create_main_window(app, true);
    return;
  }
  window->unminimize().drop();
  window->show().drop();
  window->set_focus().drop();
}

void handle_main_close_request(platform::Window& window, platform::WindowEvent& event) {
  if (event.kind() != platform::WindowEventKind::CloseRequested) return;
  event.cancel_close();
  window.hide().drop();
}

platform::NewWindowDecision handle_new_window_request(platform::App& app, const std::string& url) {
  const auto parsed = base::parse_url(url);
  if (parsed && may_open_inside(*parsed)) return platform::NewWindowDecision::Allow;
  if (parsed && may_open_externally(*parsed)) app.open_url(url).drop();
  return platform::NewWindowDecision::Deny;
}

}  // namespace tavoru::main_window
