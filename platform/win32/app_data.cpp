#include "platform/win32/app_data.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace tavoru::win32 {

base::Result<std::filesystem::path> app_data_directory(std::string_view identifier) {
  PWSTR roaming = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &roaming);
  // The buffer is the caller's to free even when the call fails.
  std::filesystem::path directory;
  if (SUCCEEDED(found) && roaming != nullptr) directory = roaming;
  CoTaskMemFree(roaming);
  if (directory.empty()) {
    return base::Result<std::filesystem::path>::failure(
        "the roaming application data folder is unknown: " + describe_system_error(static_cast<unsigned long>(found)));
  }
  return directory / std::filesystem::path(to_wide(identifier));
}

}  // namespace tavoru::win32
