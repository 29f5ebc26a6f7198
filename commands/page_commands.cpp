#include "commands/page_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "commands/app_version.h"
#include "commands/identity_values.h"
#include "commands/navigation.h"
#include "commands/notification.h"
#include "commands/page_reply.h"
#include "commands/widget_commands.h"

namespace tavoru::commands {

namespace {

constexpr auto kPageCommands = std::to_array<PageCommand>({
    {"abrir_tavoru", kServicePages, handle_abrir_tavoru},
    {"atualizar_app", kServicePages, handle_atualizar_app},
    {"atualizar_widgets", kServicePages, handle_atualizar_widgets, null_reply},
    {"avisar", kServicePages, handle_avisar},
    {"ligar_widget", kServicePages, handle_ligar_widget},
    {"versao_app", kServicePages, nullptr, versao_app_reply},
    {"app:name", kServicePages, nullptr, app_name_reply},
    {"app:version", kServicePages, nullptr, app_version_reply},
    {"app:identifier", kServicePages, nullptr, app_identifier_reply},
});

}  // namespace

std::span<const PageCommand> page_commands() { return kPageCommands; }

const PageCommand* find_page_command(std::string_view name) {
  const auto row = std::ranges::find(kPageCommands, name, &PageCommand::name);
  return row == kPageCommands.end() ? nullptr : &*row;
}

std::vector<platform::FixedReply> fixed_page_replies() {
  std::vector<platform::FixedReply> replies;
  for (const PageCommand& command : kPageCommands) {
    if (command.fixed) replies.push_back({std::string(command.name), command.fixed(), command.handle != nullptr});
  }
  return replies;
}

std::vector<platform::PageAppMethod> page_app_methods() {
  constexpr std::string_view kAppPrefix = "app:";
  std::vector<platform::PageAppMethod> methods;
  for (const PageCommand& command : kPageCommands) {
    if (!command.name.starts_with(kAppPrefix)) continue;
    methods.push_back({std::string(command.name.substr(kAppPrefix.size())), std::string(command.name)});
  }
  return methods;
}

bool handle_page_command(const CommandContext& context, const platform::PageCall& call) {
  const PageCommand* command = find_page_command(call.command);
  if (!command) return false;
  if (command->handle) {
    command->handle(context, call);
  } else {
    call.reply(command->fixed());
  }
  return true;
}

}  // namespace tavoru::commands
