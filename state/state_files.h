#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/api.h"

namespace tavoru::state {

inline constexpr std::string_view kWidgetCodeFile = "widget.txt";
inline constexpr std::string_view kPositionFile = "posicao.txt";
inline constexpr std::string_view kAutostartFile = "autostart.txt";
inline constexpr std::string_view kZoomFile = "zoom.txt";

// The application data directory ("." when unknown), created if missing.
std::filesystem::path resolve_state_directory(platform::App& app);

struct StateFileText {
  std::string text;         // as read_state_file gives it
  bool over_limit = false;  // the file is there, but larger than any state file the program writes
};

// The file's trimmed text; empty when missing, unreadable or not UTF-8.
// A link the user made in the file's place is followed.
std::string read_state_file(platform::App& app, std::string_view name);
// The same, telling an oversized file from a missing one.
StateFileText inspect_state_file(platform::App& app, std::string_view name);

// Replaces the file's content with `text` (the content of the file a link in
// its place names). The old content stays whole until the new one is
// completely on disk; a failure says why, and most callers drop it.
base::Status write_state_file(platform::App& app, std::string_view name, std::string_view text);

}  // namespace tavoru::state
