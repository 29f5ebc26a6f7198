#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/files/staging_name.h"

namespace tavoru::files {
namespace {

// The system's own bound on links followed in one lookup.
constexpr int kMaxLinkHops = 40;

// Closes on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Names the file alone: the text may reach a page, which has no business
// with the user's folders.
base::Status failed(std::string_view what, const std::filesystem::path& path, std::string_view why) {
  std::string message(what);
  message += ' ';
  message += path.filename().string();
  message += ": ";
  message += why;
  return base::Status::failure(std::move(message));
}

base::Status failed(std::string_view what, const std::filesystem::path& path, int error) {
  return failed(what, path, std::system_category().message(error));
}

bool is_own_link(const struct stat& facts) { return facts.st_uid == ::geteuid() || facts.st_uid == 0; }

// The name `path` leads to once its links are followed: the first name on
// the way that is no link, whether or not anything is there. A link that
// someone else made (in a folder others may write to) is not followed.
base::Result<std::filesystem::path> follow_own_links(std::filesystem::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return path;
    if (!is_own_link(facts)) {
      return base::Result<std::filesystem::path>::failure("cannot follow " + path.filename().string() +
                                                          ": the link belongs to another user");
    }
    std::vector<char> target(static_cast<std::size_t>(facts.st_size > 0 ? facts.st_size : 255) + 1);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      const int error = length < 0 ? errno : EOVERFLOW;  // the link changed under us
      return base::Result<std::filesystem::path>::failure("cannot follow " + path.filename().string() + ": " +
                                                          std::system_category().message(error));
    }
    const std::filesystem::path next(std::string(target.data(), static_cast<std::size_t>(length)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return base::Result<std::filesystem::path>::failure("cannot follow " + path.filename().string() + ": " +
                                                      std::system_category().message(ELOOP));
}

// Makes a rename in `folder` last: the folder's own entry list reaches the
// disk. Some file systems refuse this for folders; the new content is in
// place all the same, so the refusal is not the caller's failure.
void flush_folder(const std::filesystem::path& folder) {
  const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
  Descriptor fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

FileContent read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  const auto place = follow_own_links(path);
  if (!place) return {};
  // Looked at before it is opened, so that a FIFO or a device is never opened.
  struct stat facts {};
  if (::lstat(place->c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return {};
  if (static_cast<std::size_t>(facts.st_size) > limit) return {std::nullopt, true};
  // O_NONBLOCK and O_NOFOLLOW: whatever was swapped in since is not waited on.
  Descriptor fd(::open(place->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0 || ::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode)) return {};
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) return {std::move(bytes), false};
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
    if (bytes.size() > limit) return {std::nullopt, true};
  }
}

base::Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const auto place = follow_own_links(path);
  if (!place) return base::Status::failure(place.error());
  const std::filesystem::path& target = place.value();
  struct stat existing {};
  mode_t mode = 0600;
  if (::lstat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return failed("cannot replace", target, "it is not a regular file");
    mode = existing.st_mode & 07777;  // the file keeps who may read it
  }
  const std::filesystem::path staging = staging_name(target);
  // O_EXCL also refuses a link of that name, wherever it points.
  Descriptor fd(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return failed("cannot create", staging, errno);
  // Flushed before the rename: renamed first, the name could reach the disk
  // before the content does, and a power cut leave an empty file.
  const bool written = write_all(fd.get(), bytes) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
  const int write_error = errno;
  if (!written || !fd.close()) {
    const int error = written ? errno : write_error;
    ::unlink(staging.c_str());
    return failed("cannot write", staging, error);
  }
  if (::rename(staging.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(staging.c_str());
    return failed("cannot replace", target, error);
  }
  flush_folder(target.parent_path());
  return base::Status::success();
}

base::Status create_new_file(const std::filesystem::path& path) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return failed("cannot create", path, errno);
  return base::Status::success();
}

}  // namespace tavoru::files
