#include "commands/bridge.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commands/app_version.h"
#include "commands/arguments.h"
#include "commands/navigation.h"
#include "commands/notification.h"
#include "commands/page_reply.h"
#include "commands/widget_commands.h"

namespace tavoru::commands {

namespace {

using DecodedText = std::variant<std::string, ArgumentError>;

// Sends the argument error, if decoding failed; true when it did.
bool rejected(const platform::PageCall& call, const DecodedText& decoded) {
  if (const auto* error = std::get_if<ArgumentError>(&decoded)) {
    call.reply(error_reply(error->message));
    return true;
  }
  return false;
}

void reply_outcome(const platform::PageCall& call, const std::optional<std::string>& error_text) {
  call.reply(error_text ? error_reply(*error_text) : null_reply());
}

void run_avisar(platform::App& app, const platform::PageCall& call) {
  const CallArguments arguments(call.command, call.arguments);
  const DecodedText titulo = arguments.string("titulo");
  if (rejected(call, titulo)) return;
  const DecodedText corpo = arguments.string("corpo");
  if (rejected(call, corpo)) return;
  avisar(app, std::get<std::string>(titulo), std::get<std::string>(corpo));
  call.reply(null_reply());
}

void run_abrir_tavoru(platform::App& app, const platform::PageCall& call) {
  const DecodedText caminho = CallArguments(call.command, call.arguments).string("caminho");
  if (rejected(call, caminho)) return;
  abrir_tavoru(app, std::get<std::string>(caminho));
  call.reply(null_reply());
}

void run_ligar_widget(platform::App& app, const platform::PageCall& call) {
  const DecodedText t = CallArguments(call.command, call.arguments).string("t");
  if (rejected(call, t)) return;
  reply_outcome(call, ligar_widget(app, std::get<std::string>(t)));
}

void run_versao_app(platform::App&, const platform::PageCall& call) { call.reply(string_reply(versao_app())); }

void run_atualizar_app(platform::App& app, const platform::PageCall& call) {
  reply_outcome(call, atualizar_app(app));
}

void run_atualizar_widgets(platform::App& app, const platform::PageCall& call) {
  atualizar_widgets(app);
  call.reply(null_reply());
}

struct PageCommand {
  std::string_view name;
  void (*run)(platform::App& app, const platform::PageCall& call);
};

constexpr PageCommand kPageCommands[] = {
    {"abrir_tavoru", run_abrir_tavoru},           {"atualizar_app", run_atualizar_app},
    {"atualizar_widgets", run_atualizar_widgets}, {"avisar", run_avisar},
    {"ligar_widget", run_ligar_widget},           {"versao_app", run_versao_app},
};

}  // namespace

bool handle_page_command(platform::App& app, const platform::PageCall& call) {
  for (const PageCommand& command : kPageCommands) {
    if (command.name == call.command) {
      command.run(app, call);
      return true;
    }
  }
  return false;
}

}  // namespace tavoru::commands
