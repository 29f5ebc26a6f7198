#include "commands/widget_commands.h"

#include <string_view>

#include "commands/arguments.h"
#include "commands/page_reply.h"
#include "state/widget_code.h"
#include "widgets/widget_window.h"

namespace tavoru::commands {

namespace {
constexpr std::string_view kInvalidCode = "código inválido";
constexpr std::string_view kNotStored = "não foi possível guardar o código: ";
// Calls the page's refresh hook only where the page defines it as a function.
constexpr std::string_view kRefreshScript = "typeof window.tudoTavoru === 'function' && window.tudoTavoru()";
}  // namespace

std::optional<std::string> ligar_widget(platform::App& app, const std::string& t) {
  if (!state::is_valid_widget_code(t)) return std::string(kInvalidCode);
  std::optional<std::string> failure;
  if (state::read_state(app, state::kWidgetCodeFile) != t) {
    const base::Status stored = state::write_state(app, state::kWidgetCodeFile, t);
    // The page learns that the widgets will not come back at the next start.
    if (!stored) failure = std::string(kNotStored) + stored.error();
  }
  // Shows what the file holds: the old code where the new one was not stored.
  widgets::open_widget_window(app);
  return failure;
}

void atualizar_widgets(platform::App& app) {
  const auto widget_window = app.window(widgets::kWidgetWindowLabel);
  if (!widget_window) return;
  widget_window->eval(std::string(kRefreshScript)).drop();
}

void handle_ligar_widget(const CommandContext& context, const platform::PageCall& call) {
  const auto arguments = string_arguments(call, {"t"});
  if (!arguments) return;
  call.reply(outcome_reply(ligar_widget(context.app, (*arguments)[0])));
}

void handle_atualizar_widgets(const CommandContext& context, const platform::PageCall& call) {
  // The answer does not wait on the refresh: told first, the widget page's
  // engine would run the refresh before it passed the answer on.
  call.reply(null_reply());
  atualizar_widgets(context.app);
}

}  // namespace tavoru::commands
