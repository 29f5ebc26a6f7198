#include "platform/win32/desktop/app_data.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/system/system_error.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {

namespace {

base::Result<std::filesystem::path> known_folder(REFKNOWNFOLDERID id, std::string_view what) {
  PWSTR found_path = nullptr;
  const HRESULT found = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found_path);
  // The buffer is the caller's to free even when the call fails.
  std::filesystem::path directory;
  if (SUCCEEDED(found) && found_path != nullptr) directory = found_path;
  CoTaskMemFree(found_path);
  if (directory.empty()) {
    return base::Result<std::filesystem::path>::failure(
        "the " + std::string(what) + " folder is unknown: " + describe_system_error(static_cast<unsigned long>(found)));
  }
  return directory;
}

}  // namespace

base::Result<std::filesystem::path> app_data_directory(std::string_view identifier) {
  auto roaming = known_folder(FOLDERID_RoamingAppData, "roaming application data");
  if (!roaming) return roaming;
  return roaming.value() / std::filesystem::path(to_wide(identifier));
}

base::Result<std::filesystem::path> download_directory() { return known_folder(FOLDERID_Downloads, "downloads"); }

}  // namespace tavoru::win32
