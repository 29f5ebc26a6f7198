#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::state {

inline constexpr std::string_view kWidgetCodeFile = "widget.txt";
inline constexpr std::string_view kPositionFile = "posicao.txt";
inline constexpr std::string_view kAutostartFile = "autostart.txt";
inline constexpr std::string_view kZoomFile = "zoom.txt";

// The application data directory ("." when unknown), created if missing.
std::filesystem::path resolve_state_directory(platform::App& app);

// The file's trimmed text; empty when missing, unreadable or not UTF-8.
std::string read_state_file(platform::App& app, std::string_view name);

// Replaces the file's content with `text`; failures are ignored. The old
// content stays whole until the new one is completely on disk.
void write_state_file(platform::App& app, std::string_view name, std::string_view text);

}  // namespace tavoru::state
