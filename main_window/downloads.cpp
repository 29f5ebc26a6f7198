#include "main_window/downloads.h"

#include <string>
#include <system_error>

#include "base/url.h"
#include "main_window/download_names.h"
#include "main_window/navigation_rules.h"
#include "platform/files/files.h"

namespace tavoru::main_window {

namespace {

void tell_not_saved(platform::App& app, const std::string& name) {
  app.notify(std::string(kDownloadFailedTitle), std::string(kDownloadFailedBody) + name + ".").drop();
}

}  // namespace

bool started_by_service(const platform::DownloadRequest& request) {
  if (is_service_document(request.referrer)) return true;
  // Only a document of the blob's own origin can have made it.
  const auto url = base::parse_url(request.url);
  return url && url->scheme == "blob" && is_service_origin(url->origin());
}

std::optional<std::filesystem::path> download_destination(platform::App& app, const platform::DownloadRequest& request,
                                                          GestureLimit& clicks) {
  if (!started_by_service(request) && !clicks.admit(request.gesture)) return std::nullopt;
  const std::string name = safe_download_name(request.suggested_name);
  auto folder = app.download_dir();
  std::error_code error;
  if (folder) std::filesystem::create_directories(folder.value(), error);
  if (!folder || !std::filesystem::is_directory(folder.value(), error)) {
    tell_not_saved(app, name);
    return std::nullopt;
  }
  // Claiming each name as it is tried leaves no moment in which another
  // program (or a second download) could take it.
  const auto taken = [&](const std::string& candidate) { return !files::create_new_file(folder.value() / candidate); };
  const auto free_name = free_download_name(name, taken);
  if (!free_name) {
    tell_not_saved(app, name);
    return std::nullopt;
  }
  return folder.value() / *free_name;
}

void download_finished(platform::App& app, const platform::DownloadOutcome& outcome) {
  if (outcome.saved) {
    app.notify(std::string(kDownloadSavedTitle), std::string(kDownloadSavedBody) + outcome.destination.string())
        .drop();
  } else {
    // What it claimed and never filled goes; anything else there is not its own.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(outcome.destination, ignored) &&
        std::filesystem::file_size(outcome.destination, ignored) == 0) {
      std::filesystem::remove(outcome.destination, ignored);
    }
    tell_not_saved(app, outcome.destination.filename().string());
  }
}

}  // namespace tavoru::main_window
