#pragma once

// The program's per-user data folder.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace tavoru::win32 {

// The roaming application-data folder joined with `identifier`; not created
// here. Fails when the system cannot name the roaming folder.
base::Result<std::filesystem::path> app_data_directory(std::string_view identifier);
// The user's Downloads known folder.
base::Result<std::filesystem::path> download_directory();

}  // namespace tavoru::win32
