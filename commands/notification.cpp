#include "commands/notification.h"

#include "app/utf8.h"

namespace tavoru::commands {

void avisar(platform::App& app, const std::string& titulo, const std::string& corpo) {
  app.notify(std::string(app::first_code_points(titulo, kTitleLimit)),
             std::string(app::first_code_points(corpo, kBodyLimit)))
      .drop();
}

}  // namespace tavoru::commands
