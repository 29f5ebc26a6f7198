#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "platform/files/staging_name.h"

namespace tavoru::files {
namespace {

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

base::Status failed(std::string_view what, const std::filesystem::path& path, int error) {
  std::string message(what);
  message += ' ';
  message += path.string();
  message += ": ";
  message += std::system_category().message(error);
  return base::Status::failure(std::move(message));
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  // O_NONBLOCK: opening a FIFO with no writer would wait for one forever.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat facts {};
  if (::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
    if (bytes.size() > limit) return std::nullopt;
  }
}

base::Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path staging = staging_name(path);
  // O_EXCL also refuses a link of that name, wherever it points.
  Descriptor fd(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return failed("cannot create", staging, errno);
  const bool written = write_all(fd.get(), bytes) && fd.close();
  if (!written) {
    const int error = errno;
    ::unlink(staging.c_str());
    return failed("cannot write", staging, error);
  }
  if (::rename(staging.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(staging.c_str());
    return failed("cannot replace", path, error);
  }
  return base::Status::success();
}

base::Status create_new_file(const std::filesystem::path& path) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return failed("cannot create", path, errno);
  return base::Status::success();
}

}  // namespace tavoru::files
