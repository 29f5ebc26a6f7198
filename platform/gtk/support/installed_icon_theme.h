#pragma once

// The icon themes installed with the executable (PREFIX/share/icons beside
// PREFIX/bin): a prefix of the user's own choosing is not among the places a
// desktop's tray host looks for icons by name, unless it is told.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/gtk/support/installed_icons_path.h"
#include "platform/gtk/support/running_executable.h"

namespace tavoru::gtk {

// That folder, when its hicolor theme holds `icon_name`; nothing for an
// executable that was not installed (a build folder's).
inline std::optional<std::filesystem::path> installed_icon_themes(const std::string& icon_name) {
  const auto executable = running_executable();
  if (!executable) return std::nullopt;
  std::error_code error;
  const auto themes = std::filesystem::weakly_canonical(executable->parent_path() / kInstalledIconThemes, error);
  if (error) return std::nullopt;
  if (!std::filesystem::is_regular_file(themes / "hicolor" / "scalable" / "apps" / (icon_name + ".svg"), error)) {
    return std::nullopt;
  }
  return themes;
}

}  // namespace tavoru::gtk
