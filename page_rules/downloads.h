#pragma once

// Files that pages send as downloads: saved in the user's download folder
// under a fresh name, and the user is told where each went.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "page_rules/external_launch.h"
#include "platform/api.h"

namespace tavoru::page_rules {

inline constexpr std::string_view kDownloadSavedTitle = "Download concluído";
inline constexpr std::string_view kDownloadSavedBody = "Salvo em ";
inline constexpr std::string_view kDownloadFailedTitle = "Falha no download";
inline constexpr std::string_view kDownloadFailedBody = "Não foi possível salvar ";
inline constexpr std::string_view kDownloadStartedTitle = "Baixando arquivo";
inline constexpr std::string_view kDownloadStartedBody = "Salvando ";  // + the name, " em ", the folder
inline constexpr std::string_view kDownloadCancelAction = "Cancelar";
inline constexpr std::string_view kDownloadCancelledTitle = "Download cancelado";

// A download keeps this much of its disk free: past it, it is cancelled.
inline constexpr std::uint64_t kFreeSpaceFloorBytes = std::uint64_t{512} << 20;
// The most that a download the service's own document did not start may
// write: a stranger's frame cannot fill the disk through one click.
inline constexpr std::uint64_t kForeignDownloadLimitBytes = std::uint64_t{100} << 20;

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

// Bytes free to the user in the folder, or nothing when that cannot be told.
using FreeSpace = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;
std::optional<std::uint64_t> free_space_of(const std::filesystem::path& folder);

// The downloads of one window (and its pop-ups), each from start to end:
// announced when it starts, with a button to cancel it; cancelled with a
// notice once it would leave less than kFreeSpaceFloorBytes free, or,
// unless the service's own document started it, once it passes
// kForeignDownloadLimitBytes or its window's page is left.
class DownloadGuard : public std::enable_shared_from_this<DownloadGuard> {
 public:
  explicit DownloadGuard(platform::App& app, FreeSpace free_space = free_space_of);

  std::optional<platform::DownloadPlan> start(const platform::DownloadRequest& request);
  platform::DownloadProgressDecision progress(const platform::DownloadProgress& progress);
  void finished(const platform::DownloadOutcome& outcome);

 private:
  enum class Stop { ByUser, TooLarge, DiskFull };
  struct Active {
    bool by_service = false;
    std::function<void()> cancel;
    std::optional<Stop> stopped;
    std::uint64_t space_checked_at = 0;  // received bytes at the last look at the disk
  };

  void cancel_by_user(const std::filesystem::path& destination);
  // Why the download of `name` ended unsaved: `stopped`, or else its page was left.
  static std::string cancelled_text(const std::string& name, std::optional<Stop> stopped);
  bool leaves_too_little_space(const std::filesystem::path& destination, std::uint64_t still_to_write) const;

  platform::App& app_;
  FreeSpace free_space_;
  GestureLimit clicks_;
  std::map<std::filesystem::path, Active> active_;
};

// Sets the download handlers of `settings` to a DownloadGuard of its own.
void guard_downloads(platform::App& app, platform::WindowSettings& settings);

}  // namespace tavoru::page_rules
