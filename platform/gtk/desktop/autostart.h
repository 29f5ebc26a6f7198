#pragma once

// Launch at login as an XDG autostart entry.

#include <string>

#include "platform/api.h"

namespace tavoru::gtk {

// Writes $XDG_CONFIG_HOME/autostart/<identifier>.desktop that starts the
// running executable with the settings' arguments.
base::Status enable_autostart(const std::string& identifier, const platform::LaunchAtLogin& settings);

}  // namespace tavoru::gtk
