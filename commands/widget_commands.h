#pragma once

#include <optional>
#include <string>

#include "commands/command_context.h"
#include "platform/api.h"

namespace tavoru::commands {

// ligar_widget: stores a valid widget code and opens the widget window on it.
// Returns "código inválido" for a malformed code, and why not where the
// code could not be stored.
std::optional<std::string> ligar_widget(platform::App& app, const std::string& t);
void handle_ligar_widget(const CommandContext& context, const platform::PageCall& call);

// atualizar_widgets: asks the widget page to refresh its widgets.
void atualizar_widgets(platform::App& app);
void handle_atualizar_widgets(const CommandContext& context, const platform::PageCall& call);

}  // namespace tavoru::commands
