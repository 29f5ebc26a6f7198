#include "state/state_file_io.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavoru::state {
namespace {

std::filesystem::path staging_name(const std::filesystem::path& path) {
  std::random_device entropy;
  std::filesystem::path staging = path;
  // Appended piece by piece: GCC 12 warns falsely about "." + a temporary.
  staging += ".";
  staging += std::to_string(entropy());
  staging += std::to_string(entropy());
  staging += ".tmp";
  return staging;
}

#ifndef _WIN32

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

#endif

}  // namespace

#ifndef _WIN32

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

bool replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path staging = staging_name(path);
  // O_EXCL also refuses a link of that name, wherever it points.
  Descriptor fd(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return false;
  const bool written = write_all(fd.get(), bytes);
  if (!fd.close() || !written || ::rename(staging.c_str(), path.c_str()) != 0) {
    ::unlink(staging.c_str());
    return false;
  }
  return true;
}

#else

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  std::error_code error;
  if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  std::array<char, 4096> chunk{};
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path staging = staging_name(path);
  std::error_code error;
  if (std::filesystem::symlink_status(staging, error).type() != std::filesystem::file_type::not_found) return false;
  {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) {
      std::filesystem::remove(staging, error);
      return false;
    }
  }
  std::filesystem::rename(staging, path, error);
  if (error) std::filesystem::remove(staging, error);
  return !error;
}

#endif

}  // namespace tavoru::state
