#include "commands/notification.h"

#include <string_view>

#include "base/utf8.h"
#include "commands/arguments.h"
#include "commands/page_reply.h"

namespace tavoru::commands {

namespace {
constexpr std::string_view kNotShown = "não foi possível mostrar o aviso: ";
}

void avisar(platform::App& app, const std::string& titulo, const std::string& corpo, AvisarAnswer answer) {
  app.notify(std::string(base::first_code_points(titulo, kTitleLimit)),
             std::string(base::first_code_points(corpo, kBodyLimit)),
             [answer = std::move(answer)](const base::Status& shown) {
               if (shown) {
                 answer(std::nullopt);
               } else {
                 answer(std::string(kNotShown) + shown.error());
               }
             })
      .drop();  // told to the outcome as well
}

void handle_avisar(const CommandContext& context, const platform::PageCall& call) {
  const auto arguments = string_arguments(call, {"titulo", "corpo"});
  if (!arguments) return;
  avisar(context.app, (*arguments)[0], (*arguments)[1],
         [reply = call.reply](const std::optional<std::string>& error_text) { reply(outcome_reply(error_text)); });
}

}  // namespace tavoru::commands
