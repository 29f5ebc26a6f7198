#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/command_context.h"
#include "platform/api.h"

namespace tavoru::commands {

inline constexpr std::size_t kTitleLimit = 120;  // code points
inline constexpr std::size_t kBodyLimit = 300;

// What avisar answers: nothing once the notice is shown, or why it is not.
using AvisarAnswer = std::function<void(const std::optional<std::string>& error_text)>;

// avisar: a desktop notification with the title and body cut to their
// limits. `answer` is told once, maybe after the call returned: the system
// says only later whether it showed the notice.
void avisar(platform::App& app, const std::string& titulo, const std::string& corpo, AvisarAnswer answer);
void handle_avisar(const CommandContext& context, const platform::PageCall& call);

}  // namespace tavoru::commands
