#include "commands/app_version.h"

#include "app/service_config.h"
#include "app/version.h"

namespace tavoru::commands {

namespace {
constexpr std::string_view kInstallerPath = "/baixar/tavoru-windows.exe";
}

std::string versao_app() { return app::to_string(app::application_version()); }

std::optional<std::string> atualizar_app(platform::App& app) {
  const platform::Status opened = app.open_url(std::string(app::kServiceOrigin) + std::string(kInstallerPath));
  if (opened) return std::nullopt;
  return opened.error();
}

}  // namespace tavoru::commands
