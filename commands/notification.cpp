#include "commands/notification.h"

#include "base/utf8.h"
#include "commands/arguments.h"
#include "commands/page_reply.h"

namespace tavoru::commands {

void avisar(platform::App& app, const std::string& titulo, const std::string& corpo) {
  app.notify(std::string(base::first_code_points(titulo, kTitleLimit)),
             std::string(base::first_code_points(corpo, kBodyLimit)))
      .drop();
}

void handle_avisar(platform::App& app, const platform::PageCall& call) {
  const auto arguments = string_arguments(call, {"titulo", "corpo"});
  if (!arguments) return;
  avisar(app, (*arguments)[0], (*arguments)[1]);
  call.reply(null_reply());
}

}  // namespace tavoru::commands
