#pragma once

// Files that pages send as downloads: saved in the user's download folder
// under a fresh name, and the user is told where each went.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/api.h"

namespace tavoru::main_window {

inline constexpr std::string_view kDownloadSavedTitle = "Download concluído";
inline constexpr std::string_view kDownloadSavedBody = "Salvo em ";
inline constexpr std::string_view kDownloadFailedTitle = "Falha no download";
inline constexpr std::string_view kDownloadFailedBody = "Não foi possível salvar ";

// Only the user's own action or the service's pages start one: a stranger's
// frame cannot fill the folder by itself.
bool may_download(const platform::DownloadRequest& request);

// Where to save, created empty for the download, or nothing when refused or
// when no folder can hold it (the user is told of the latter).
std::optional<std::filesystem::path> download_destination(platform::App& app,
                                                          const platform::DownloadRequest& request);
void download_finished(platform::App& app, const platform::DownloadOutcome& outcome);

}  // namespace tavoru::main_window
