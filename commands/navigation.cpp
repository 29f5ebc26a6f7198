#include "commands/navigation.h"

#include <string_view>

#include "base/service_config.h"
#include "base/url.h"
#include "commands/arguments.h"
#include "commands/page_reply.h"
#include "main_window/main_window.h"

namespace tavoru::commands {

namespace {
// Only a path of the service: "//" would name another host.
bool is_service_path(std::string_view caminho) {
  return caminho.starts_with('/') && !caminho.starts_with("//");
}
}  // namespace

void abrir_tavoru(platform::App& app, const std::string& caminho) {
  // The window comes forward even when the path is refused.
  main_window::show_main_window(app);
  if (!is_service_path(caminho)) return;
  const auto window = app.window(main_window::kMainWindowLabel);
  if (!window) return;
  // Joined to the service's own origin, whatever the path holds after its
  // first "/" the parser keeps on the service's host.
  const auto address = base::parse_url(std::string(base::kServiceOrigin) + caminho);
  if (!address) return;
  window->navigate(address->href()).drop();
}

void handle_abrir_tavoru(const CommandContext& context, const platform::PageCall& call) {
  const auto arguments = string_arguments(call, {"caminho"});
  if (!arguments) return;
  abrir_tavoru(context.app, (*arguments)[0]);
  call.reply(null_reply());
}

}  // namespace tavoru::commands
