#pragma once

// The executable this process runs, wherever it was started from: a build
// folder, an installed place or a copy.

#include <filesystem>
#include <optional>
#include <system_error>

namespace tavoru::gtk {

inline std::optional<std::filesystem::path> running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

}  // namespace tavoru::gtk
