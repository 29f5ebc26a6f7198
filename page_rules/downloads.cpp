#include "page_rules/downloads.h"

#include <string>
#include <system_error>
#include <utility>

#include "base/url.h"
#include "page_rules/download_names.h"
#include "page_rules/navigation_rules.h"
#include "platform/files/files.h"

namespace tavoru::page_rules {

namespace {

// The disk is looked at again after this much more has been written.
constexpr std::uint64_t kSpaceCheckEveryBytes = std::uint64_t{4} << 20;

void tell_not_saved(platform::App& app, const std::string& name) {
  app.notify(std::string(kDownloadFailedTitle), std::string(kDownloadFailedBody) + name + ".").drop();
}

std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// What a download claimed and never filled goes; anything else there is
// not its own.
void remove_if_unfilled(const std::filesystem::path& destination) {
  std::error_code ignored;
  if (std::filesystem::is_regular_file(destination, ignored) && std::filesystem::file_size(destination, ignored) == 0) {
    std::filesystem::remove(destination, ignored);
  }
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
    remove_if_unfilled(outcome.destination);
    tell_not_saved(app, outcome.destination.filename().string());
  }
}

std::optional<std::uint64_t> free_space_of(const std::filesystem::path& folder) {
  std::error_code error;
  const auto space = std::filesystem::space(folder, error);
  if (error) return std::nullopt;
  return space.available;
}

DownloadGuard::DownloadGuard(platform::App& app, FreeSpace free_space)
    : app_(app), free_space_(std::move(free_space)) {}

std::optional<platform::DownloadPlan> DownloadGuard::start(const platform::DownloadRequest& request) {
  auto destination = download_destination(app_, request, clicks_);
  if (!destination) return std::nullopt;
  const std::string name = destination->filename().string();
  if (leaves_too_little_space(*destination, 0)) {
    remove_if_unfilled(*destination);
    app_.notify(std::string(kDownloadCancelledTitle), cancelled_text(name, Stop::DiskFull)).drop();
    return std::nullopt;
  }
  const bool by_service = started_by_service(request);
  active_[*destination] = Active{by_service, request.cancel, std::nullopt, 0};
  const std::weak_ptr<DownloadGuard> weak = weak_from_this();
  const platform::NotificationAction cancel{std::string(kDownloadCancelAction), [weak, path = *destination] {
                                              if (const auto guard = weak.lock()) guard->cancel_by_user(path);
                                            }};
  app_.notify_with_action(std::string(kDownloadStartedTitle),
                          std::string(kDownloadStartedBody) + name + " em " + destination->parent_path().string(),
                          cancel)
      .drop();
  // A stranger's file is no reason to stay on its page.
  return platform::DownloadPlan{*destination, !by_service};
}

platform::DownloadProgressDecision DownloadGuard::progress(const platform::DownloadProgress& progress) {
  using platform::DownloadProgressDecision;
  const auto found = active_.find(progress.destination);
  if (found == active_.end()) return DownloadProgressDecision::Continue;
  Active& active = found->second;
  if (active.stopped) return DownloadProgressDecision::Cancel;
  if (!active.by_service && (progress.received_bytes > kForeignDownloadLimitBytes ||
                             progress.expected_bytes.value_or(0) > kForeignDownloadLimitBytes)) {
    active.stopped = Stop::TooLarge;
    return DownloadProgressDecision::Cancel;
  }
  if (progress.received_bytes - active.space_checked_at >= kSpaceCheckEveryBytes || active.space_checked_at == 0) {
    active.space_checked_at = progress.received_bytes == 0 ? 1 : progress.received_bytes;
    const std::uint64_t announced = progress.expected_bytes.value_or(0);
    const std::uint64_t still_to_write = announced > progress.received_bytes ? announced - progress.received_bytes : 0;
    if (leaves_too_little_space(progress.destination, still_to_write)) {
      active.stopped = Stop::DiskFull;
      return DownloadProgressDecision::Cancel;
    }
  }
  return DownloadProgressDecision::Continue;
}

std::string DownloadGuard::cancelled_text(const std::string& name, std::optional<Stop> stopped) {
  const std::string download = "O download de " + name;
  if (!stopped) return download + " parou porque a janela saiu da página que o iniciou.";
  switch (*stopped) {
    case Stop::ByUser: break;
    case Stop::TooLarge:
      return download + " passou de " + megabytes(kForeignDownloadLimitBytes) +
             ", o limite para arquivos que não vêm do próprio Tavoru, e foi cancelado.";
    case Stop::DiskFull:
      return download + " foi cancelado para deixar pelo menos " + megabytes(kFreeSpaceFloorBytes) +
             " livres no disco.";
  }
  return download + " foi cancelado.";
}

void DownloadGuard::finished(const platform::DownloadOutcome& outcome) {
  const auto found = active_.find(outcome.destination);
  const std::optional<Stop> stopped = found == active_.end() ? std::nullopt : found->second.stopped;
  if (found != active_.end()) active_.erase(found);
  if (outcome.saved || (!stopped && !outcome.page_left)) {
    download_finished(app_, outcome);
    return;
  }
  remove_if_unfilled(outcome.destination);
  app_.notify(std::string(kDownloadCancelledTitle), cancelled_text(outcome.destination.filename().string(), stopped))
      .drop();
}

void DownloadGuard::cancel_by_user(const std::filesystem::path& destination) {
  const auto found = active_.find(destination);
  if (found == active_.end() || found->second.stopped) return;
  found->second.stopped = Stop::ByUser;
  if (found->second.cancel) found->second.cancel();
}

bool DownloadGuard::leaves_too_little_space(const std::filesystem::path& destination,
                                            std::uint64_t still_to_write) const {
  const auto free = free_space_ ? free_space_(destination.parent_path()) : std::nullopt;
  // A disk that cannot be told about is left to the engine's own errors.
  return free && *free < kFreeSpaceFloorBytes + still_to_write;
}

void guard_downloads(platform::App& app, platform::WindowSettings& settings) {
  auto guard = std::make_shared<DownloadGuard>(app);
  settings.page.on_download = [guard](const platform::DownloadRequest& request) { return guard->start(request); };
  settings.page.on_download_progress = [guard](const platform::DownloadProgress& progress) {
    return guard->progress(progress);
  };
  settings.page.on_download_finished = [guard](const platform::DownloadOutcome& outcome) {
    guard->finished(outcome);
  };
}

}  // namespace tavoru::page_rules
