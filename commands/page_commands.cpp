#include "commands/page_commands.h"

#include <algorithm>
#include <array>

#include "commands/app_version.h"
#include "commands/identity_values.h"
#include "commands/navigation.h"
#include "commands/notification.h"
#include "commands/widget_commands.h"

namespace tavoru::commands {

namespace {

constexpr std::array<PageCommand, 9> kPageCommands = {{
    {"abrir_tavoru", kServicePages, handle_abrir_tavoru},
    {"atualizar_app", kServicePages, handle_atualizar_app},
    {"atualizar_widgets", kServicePages, handle_atualizar_widgets},
    {"avisar", kServicePages, handle_avisar},
    {"ligar_widget", kServicePages, handle_ligar_widget},
    {"versao_app", kServicePages, handle_versao_app},
    {"app:name", kServicePages, handle_app_name},
    {"app:version", kServicePages, handle_app_version},
    {"app:identifier", kServicePages, handle_app_identifier},
}};

}  // namespace

std::span<const PageCommand> page_commands() { return kPageCommands; }

const PageCommand* find_page_command(std::string_view name) {
  const auto row = std::ranges::find(kPageCommands, name, &PageCommand::name);
  return row == kPageCommands.end() ? nullptr : &*row;
}

bool handle_page_command(platform::App& app, const platform::PageCall& call) {
  const PageCommand* command = find_page_command(call.command);
  if (!command) return false;
  command->handle(app, call);
  return true;
}

}  // namespace tavoru::commands
