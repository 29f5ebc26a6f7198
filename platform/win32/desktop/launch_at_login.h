#pragma once

// Launch at logon through the per-user Run key.

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace tavoru::win32 {

// The command line that starts `executable` with `arguments`: the path in
// quotes, then each argument, quoted only when the system's splitting rules
// need it.
std::wstring launch_command(std::wstring_view executable, const std::vector<std::string>& arguments);

// Sets the value named after the settings under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run to start the running
// executable with the settings' arguments.
base::Status enable_launch_at_login(const platform::LaunchAtLogin& settings);

}  // namespace tavoru::win32
