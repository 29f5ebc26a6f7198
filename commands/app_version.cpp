#include "commands/app_version.h"

#include "base/service_config.h"
#include "base/version.h"
#include "commands/page_reply.h"

namespace tavoru::commands {

namespace {
constexpr std::string_view kInstallerPath = "/baixar/tavoru-windows.exe";
}

std::string versao_app() { return base::to_string(base::application_version()); }

std::optional<std::string> atualizar_app(platform::App& app) {
  const base::Status opened = app.open_url(std::string(base::kServiceOrigin) + std::string(kInstallerPath));
  if (opened) return std::nullopt;
  return opened.error();
}

platform::PageReply versao_app_reply() { return string_reply(versao_app()); }

void handle_atualizar_app(const CommandContext& context, const platform::PageCall& call) {
  call.reply(outcome_reply(atualizar_app(context.app)));
}

}  // namespace tavoru::commands
