#pragma once

#include <string>

#include "platform/api.h"

namespace tavoru::commands {

inline constexpr std::size_t kTitleLimit = 120;  // code points
inline constexpr std::size_t kBodyLimit = 300;

// avisar: a desktop notification with the title and body cut to their limits.
void avisar(platform::App& app, const std::string& titulo, const std::string& corpo);
void handle_avisar(platform::App& app, const platform::PageCall& call);

}  // namespace tavoru::commands
