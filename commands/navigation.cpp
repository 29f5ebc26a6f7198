#include "commands/navigation.h"

#include <string_view>

#include "app/service_config.h"
#include "app/url.h"
#include "shell/main_window.h"

namespace tavoru::commands {

namespace {
// Only a path of the service: "//" would name another host.
bool is_service_path(std::string_view caminho) {
  return caminho.starts_with('/') && !caminho.starts_with("//");
}
}  // namespace

void abrir_tavoru(platform::App& app, const std::string& caminho) {
  // The window comes forward even when the path is refused.
  shell::show_main_window(app);
  if (!is_service_path(caminho)) return;
  const auto main_window = app.window(shell::kMainWindowLabel);
  if (!main_window) return;
  const auto address = app::parse_url(std::string(app::kServiceOrigin) + caminho);
  if (!address) return;
  main_window->navigate(address->href()).drop();
}

}  // namespace tavoru::commands
