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
    {"abrir_tavoru", kAllowedCallers, handle_abrir_tavoru},
    {"atualizar_app", kAllowedCallers, handle_atualizar_app},
    {"atualizar_widgets", kAllowedCallers, handle_atualizar_widgets, null_reply},
    {"avisar", kAllowedCallers, handle_avisar},
    {"ligar_widget", kAllowedCallers, handle_ligar_widget},
    {"versao_app", kAllowedCallers, nullptr, versao_app_reply},
    {"app:name", kAllowedCallers, nullptr, app_name_reply},
    {"app:version", kAllowedCallers, nullptr, app_version_reply},
    {"app:identifier", kAllowedCallers, nullptr, app_identifier_reply},
});

}  // namespace

std::span<const PageCommand> page_commands() { return kPageCommands; }

const PageCommand* find_page_command(std::string_view name) {
  const auto row = std::ranges::find(kPageCommands, name, &PageCommand::name);
  return row == kPageCommands.end() ? nullptr : &*row;
}

std::vector<platform::PageSideReply> page_side_replies() {
  std::vector<platform::PageSideReply> replies;
  for (const PageCommand& command : kPageCommands) {
    if (command.page_side_answer) replies.push_back({std::string(command.name), command.page_side_answer(), command.handle != nullptr});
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
    call.reply(command->page_side_answer());
  }
  return true;
}

}  // namespace tavoru::commands
