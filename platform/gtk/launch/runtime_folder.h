#pragma once

// Where the instance lock and the hand-off socket live, and whether a folder
// found there may be trusted. Kept free of system calls so the rules can be
// checked on their own.

#include <sys/un.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavoru::gtk {

// The per-user folder for `identifier`: inside $XDG_RUNTIME_DIR when that is
// an absolute path, otherwise inside the user's own cache folder. A shared
// folder such as /tmp would not do: another local user could make the folder
// first, and the instance would then silently stop being single.
inline std::string runtime_folder_path(std::optional<std::string_view> xdg_runtime_dir, std::string_view cache_dir,
                                       std::string_view identifier) {
  if (xdg_runtime_dir && !xdg_runtime_dir->empty() && xdg_runtime_dir->front() == '/') {
    std::string base(*xdg_runtime_dir);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base == "/") base.clear();
    return base + "/" + std::string(identifier);
  }
  std::string base(cache_dir);
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + std::string(identifier) + "-instance";
}

// Where to look for the folder, in order: the first one that is trusted is
// used. A folder in $XDG_RUNTIME_DIR that someone else made first (possible
// where that folder is shared or was set up wrongly) must neither keep the
// instance from being single nor be used, so the user's own cache folder,
// which no one else can write to, comes after it.
inline std::vector<std::string> runtime_folder_choices(std::optional<std::string_view> xdg_runtime_dir,
                                                       std::string_view cache_dir, std::string_view identifier) {
  std::vector<std::string> choices{runtime_folder_path(xdg_runtime_dir, cache_dir, identifier)};
  std::string in_cache = runtime_folder_path(std::nullopt, cache_dir, identifier);
  if (in_cache != choices.front()) choices.push_back(std::move(in_cache));
  return choices;
}

// What lstat() says about the folder.
struct FolderFacts {
  bool is_directory = false;  // a directory itself, not a link to one
  std::uint32_t owner = 0;
  std::uint32_t mode = 0;  // permission bits
};

enum class FolderVerdict { Trusted, NotADirectory, OwnedBySomeoneElse, OpenToOthers };

// Only a real directory of the user's own that nobody else can enter or write
// is trusted: anyone else able to place a socket or a lock file there could
// impersonate the running instance.
inline FolderVerdict judge_runtime_folder(const FolderFacts& facts, std::uint32_t uid) {
  if (!facts.is_directory) return FolderVerdict::NotADirectory;
  if (facts.owner != uid) return FolderVerdict::OwnedBySomeoneElse;
  if ((facts.mode & 0077u) != 0) return FolderVerdict::OpenToOthers;
  return FolderVerdict::Trusted;
}

// What fstat() says about the lock file once opened.
struct LockFileFacts {
  bool is_regular = false;
  std::uint32_t owner = 0;
  std::uint64_t links = 0;
};

// The lock is only the user's own when the file is a plain file of theirs
// with no other name: a file someone else left there (and may hold locked)
// would keep the user's instance from ever starting, so it is replaced.
inline bool lock_file_is_own(const LockFileFacts& facts, std::uint32_t uid) {
  return facts.is_regular && facts.owner == uid && facts.links == 1;
}

// A path socket's address holds at most sizeof(sun_path) bytes including the
// terminating NUL; a longer path would be cut, not refused, by some APIs.
inline bool fits_socket_address(std::string_view path) {
  return !path.empty() && path.size() < sizeof(sockaddr_un{}.sun_path) && path.find('\0') == std::string_view::npos;
}

// The address that reaches `name` inside the folder: its full path when that
// fits, otherwise the same file through the process's open descriptor of the
// folder, which is short whatever the folder's depth. Empty when neither fits.
inline std::string socket_address_path(std::string_view folder, int folder_fd, std::string_view name) {
  std::string full = std::string(folder) + "/" + std::string(name);
  if (fits_socket_address(full)) return full;
  std::string through_fd = "/proc/self/fd/" + std::to_string(folder_fd) + "/" + std::string(name);
  if (fits_socket_address(through_fd)) return through_fd;
  return {};
}

}  // namespace tavoru::gtk
