#pragma once

#include <optional>
#include <string>

#include "commands/command_context.h"
#include "platform/api.h"

namespace tavoru::commands {

// versao_app: the client's version.
std::string versao_app();
platform::PageReply versao_app_reply();

// atualizar_app: opens the installer's download address in the browser.
// Returns the opener's failure text, if any.
std::optional<std::string> atualizar_app(platform::App& app);
void handle_atualizar_app(const CommandContext& context, const platform::PageCall& call);

}  // namespace tavoru::commands
