#pragma once

// Files that pages send as downloads: saved in the user's download folder
// under a fresh name, and the user is told where each went.

#include <filesystem>
#include <optional>
#include <string_view>

#include "main_window/external_launch.h"
#include "platform/api.h"

namespace tavoru::main_window {

inline constexpr std::string_view kDownloadSavedTitle = "Download concluído";
inline constexpr std::string_view kDownloadSavedBody = "Salvo em ";
inline constexpr std::string_view kDownloadFailedTitle = "Falha no download";
inline constexpr std::string_view kDownloadFailedBody = "Não foi possível salvar ";

// Whether the service's own document started it: the document whose
// navigation became the download, or the file a service page made itself (a
// blob of its own origin). Where the file comes from does not count: a
// stranger's frame may point at the service's addresses too.
bool started_by_service(const platform::DownloadRequest& request);

// Where to save, created empty for the download, or nothing when refused or
// when no folder can hold it (the user is told of the latter). The service's
// own documents download freely; anything else only on a click, one file
// per click, so that a stranger's frame cannot fill the folder. A refusal
// tells nobody.
std::optional<std::filesystem::path> download_destination(platform::App& app, const platform::DownloadRequest& request,
                                                          GestureLimit& clicks);
void download_finished(platform::App& app, const platform::DownloadOutcome& outcome);

}  // namespace tavoru::main_window
