#pragma once

#include <string>

#include "commands/command_context.h"
#include "platform/api.h"

namespace tavoru::commands {

// abrir_tavoru: brings the main window forward and opens `caminho` of the
// service in it.
void abrir_tavoru(platform::App& app, const std::string& caminho);
void handle_abrir_tavoru(const CommandContext& context, const platform::PageCall& call);

}  // namespace tavoru::commands
