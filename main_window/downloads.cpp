#include "main_window/downloads.h"

#include <string>
#include <system_error>

#include "base/url.h"
#include "main_window/download_names.h"
#include "main_window/navigation_rules.h"

namespace tavoru::main_window {

bool may_download(const platform::DownloadRequest& request) {
  if (request.gesture) return true;
  const auto url = base::parse_url(request.url);
  return url && is_service_page(*url);
}

std::optional<std::filesystem::path> Downloads::destination(platform::App& app,
                                                            const platform::DownloadRequest& request) {
  if (!may_download(request)) return std::nullopt;
  const std::string name = safe_download_name(request.suggested_name);
  auto folder = app.download_dir();
  std::error_code error;
  if (folder) std::filesystem::create_directories(folder.value(), error);
  if (!folder || !std::filesystem::is_directory(folder.value(), error)) {
    app.notify(std::string(kDownloadFailedTitle), std::string(kDownloadFailedBody) + name + ".").drop();
    return std::nullopt;
  }
  const auto taken = [&](const std::string& candidate) {
    const auto path = folder.value() / candidate;
    std::error_code ignored;
    return pending_.contains(path) || std::filesystem::symlink_status(path, ignored).type() !=
                                          std::filesystem::file_type::not_found;
  };
  auto path = folder.value() / free_download_name(name, taken);
  pending_.insert(path);
  return path;
}

void Downloads::finished(platform::App& app, const platform::DownloadOutcome& outcome) {
  pending_.erase(outcome.destination);
  if (outcome.saved) {
    app.notify(std::string(kDownloadSavedTitle), std::string(kDownloadSavedBody) + outcome.destination.string())
        .drop();
  } else {
    app.notify(std::string(kDownloadFailedTitle),
               std::string(kDownloadFailedBody) + outcome.destination.filename().string() + ".")
        .drop();
  }
}

}  // namespace tavoru::main_window
