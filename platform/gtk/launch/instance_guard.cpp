#include "platform/gtk/launch/instance_guard.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gtk/launch/handoff_frame.h"
#include "platform/gtk/launch/runtime_folder.h"

namespace tavoru::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// How long a connected later start may take to deliver its frame.
constexpr auto kReceiveTimeLimit = std::chrono::seconds(10);
// Enough for any command line the system can pass; a bigger frame is refused.
constexpr std::uint32_t kMaxPayload = 1u << 20;
constexpr std::uint8_t kAnswer = 1;
// Tries at taking the lock file while other starts replace it.
constexpr int kLockAttempts = 4;

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::optional<std::uint32_t> peer_uid(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials.uid;
}

sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The folder, made when missing, opened only when it is ours and closed to
// everybody else. Everything inside is reached through this descriptor, so the
// folder that was checked is the one used.
FileDescriptor open_trusted_folder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return {};
  struct stat facts {};
  if (fstat(fd.get(), &facts) != 0) return {};
  const FolderFacts judged{S_ISDIR(facts.st_mode), facts.st_uid, static_cast<std::uint32_t>(facts.st_mode & 07777)};
  if (judge_runtime_folder(judged, getuid()) != FolderVerdict::Trusted) return {};
  return fd;
}

// The lock file in the folder, made when missing and replaced when it is not
// the user's own (see lock_file_is_own).
FileDescriptor open_own_lock(int folder, const std::string& name) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileDescriptor fd(openat(folder, name.c_str(), flags | O_CREAT, 0600));
    struct stat facts {};
    if (fd && fstat(fd.get(), &facts) == 0 &&
        lock_file_is_own({S_ISREG(facts.st_mode), facts.st_uid, facts.st_nlink}, getuid())) {
      return fd;
    }
    // A link, a directory or a file of someone else's: the folder is the
    // user's own, so the name can be taken back.
    if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) return {};
  }
  return {};
}

// Whether `name` in the folder is still the file open as `fd`.
bool still_named(int folder, const std::string& name, int fd) {
  struct stat named {}, held {};
  if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || fstat(fd, &held) != 0) return false;
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

std::string working_directory() {
  g_autofree gchar* folder = g_get_current_dir();
  return folder ? std::string(folder) : std::string();
}

// What this start's launcher gave it to bring a window forward with: a
// Wayland activation token, or else a startup id (an X11 launcher's, or a
// Wayland one's under the older name). The running instance raises its
// window with it.
std::string launcher_activation_token() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = std::getenv(name);
    if (value && base::is_activation_token(value)) return value;
  }
  return {};
}

// ------------------------------------------------------------ later start

bool wait_until(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool send_all(int fd, const std::string& bytes, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!wait_until(fd, POLLOUT, deadline)) return false;
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return false;
    }
  }
  return true;
}

// A connection to the running instance, or nothing when none answers yet.
FileDescriptor connect_to_running(const std::string& socket_path) {
  FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  const sockaddr_un address = socket_address(socket_path);
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  // The folder keeps others out already; the check costs nothing and keeps a
  // hand-off from ever reaching another user's process.
  if (peer_uid(fd.get()) != getuid()) return {};
  return fd;
}

// Delivers the hand-off and waits for the answer, all within the policy's
// time-out. Whether it arrived is not examined: the later start ends anyway.
void hand_over(const std::string& socket_path, const std::vector<std::string>& arguments) {
  const auto& policy = base::kHandoffPolicy;
  FileDescriptor connection;
  const bool found = base::find_running_instance(
      [&] {
        connection = connect_to_running(socket_path);
        return static_cast<bool>(connection);
      },
      [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }, policy);
  if (!found) return;

  const auto deadline = Clock::now() + policy.send_timeout;
  const std::string payload = base::encode_handoff_payload(working_directory(), arguments, launcher_activation_token());
  if (!send_all(connection.get(), encode_handoff_frame(base::kHandoffKindNul, payload), deadline)) return;
  if (!wait_until(connection.get(), POLLIN, deadline)) return;
  std::uint8_t answer = 0;
  [[maybe_unused]] const ssize_t ignored = recv(connection.get(), &answer, 1, 0);
}

// ------------------------------------------------------------ running instance

class SocketInstanceGuard final : public InstanceGuard {
 public:
  // A guard without a lock: this process runs as the instance, without hand-offs.
  SocketInstanceGuard() = default;
  SocketInstanceGuard(FileDescriptor folder, FileDescriptor lock, FileDescriptor listener, std::string socket_name)
      : folder_(std::move(folder)),
        lock_(std::move(lock)),
        listener_(std::move(listener)),
        socket_name_(std::move(socket_name)) {}

  SocketInstanceGuard(const SocketInstanceGuard&) = delete;
  SocketInstanceGuard& operator=(const SocketInstanceGuard&) = delete;

  ~SocketInstanceGuard() override {
    connections_.clear();
    if (accept_source_ != 0) g_source_remove(accept_source_);
    if (retry_source_ != 0) g_source_remove(retry_source_);
    // Still holding the lock: nobody else can have bound the path meanwhile.
    if (listener_) unlinkat(folder_.get(), socket_name_.c_str(), 0);
  }

  void listen(std::function<void(base::Handoff)> on_handoff) override {
    on_handoff_ = std::move(on_handoff);
    if (!listener_ || accept_source_ != 0) return;
    accept_source_ = g_unix_fd_add(listener_.get(), G_IO_IN, &SocketInstanceGuard::on_acceptable, this);
  }

 private:
  // One later start talking to us: reads its frame without ever blocking the
  // main loop, and gives up on it after a time limit.
  class Connection {
   public:
    Connection(SocketInstanceGuard& guard, FileDescriptor fd) : guard_(guard), fd_(std::move(fd)) {
      read_source_ = g_unix_fd_add(fd_.get(), G_IO_IN, &Connection::on_readable, this);
      const auto limit = std::chrono::duration_cast<std::chrono::seconds>(kReceiveTimeLimit).count();
      timeout_source_ = g_timeout_add_seconds(static_cast<guint>(limit), &Connection::on_timeout, this);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
      if (read_source_ != 0) g_source_remove(read_source_);
      if (timeout_source_ != 0) g_source_remove(timeout_source_);
    }

   private:
    static gboolean on_readable(gint, GIOCondition, gpointer data) {
      auto* self = static_cast<Connection*>(data);
      try {
        if (self->read_available()) return G_SOURCE_CONTINUE;
      } catch (const std::exception&) {
        // Only allocation can throw here; the connection is dropped.
      }
      self->read_source_ = 0;
      self->guard_.finish(self);  // destroys self
      return G_SOURCE_REMOVE;
    }

    static gboolean on_timeout(gpointer data) {
      auto* self = static_cast<Connection*>(data);
      self->timeout_source_ = 0;
      self->guard_.finish(self);
      return G_SOURCE_REMOVE;
    }

    // Returns whether more bytes are expected.
    bool read_available() {
      char chunk[16384];
      for (;;) {
        const ssize_t n = recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        received_.append(chunk, static_cast<std::size_t>(n));
        const FrameProgress progress = inspect_handoff_frame(received_, kMaxPayload);
        if (progress.state == FrameState::Refused) return false;
        if (progress.state == FrameState::Complete) {
          guard_.deliver(progress.kind, received_.substr(kHandoffFrameHeaderSize, progress.payload_size));
          std::uint8_t answer = kAnswer;
          [[maybe_unused]] const ssize_t ignored = send(fd_.get(), &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          return false;
        }
      }
    }

    SocketInstanceGuard& guard_;
    FileDescriptor fd_;
    std::string received_;
    guint read_source_ = 0;
    guint timeout_source_ = 0;
  };

  static gboolean on_acceptable(gint, GIOCondition, gpointer data) {
    static_cast<SocketInstanceGuard*>(data)->accept_pending();
    return G_SOURCE_CONTINUE;
  }

  void accept_pending() {
    for (;;) {
      if (connections_.size() >= base::kHandoffPolicy.max_connections) {
        // The rest wait in the listen queue until one of these is done.
        pause_accepting();
        return;
      }
      FileDescriptor fd(accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!fd) {
        // Out of descriptors the listener stays readable: watching it would
        // spin. Look again a little later.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pause_accepting(true);
        return;
      }
      if (peer_uid(fd.get()) != getuid()) continue;
      try {
        auto connection = std::make_unique<Connection>(*this, std::move(fd));
        Connection* key = connection.get();
        connections_.emplace(key, std::move(connection));
      } catch (const std::exception&) {
        return;
      }
    }
  }

  void finish(Connection* connection) {
    connections_.erase(connection);
    if (accept_source_ == 0 && retry_source_ == 0 && listener_) resume_accepting();
  }

  void pause_accepting(bool retry_later = false) {
    if (accept_source_ != 0) g_source_remove(accept_source_);
    accept_source_ = 0;
    if (retry_later && retry_source_ == 0) {
      const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(base::kHandoffPolicy.accept_retry);
      retry_source_ = g_timeout_add(static_cast<guint>(pause.count()), &SocketInstanceGuard::on_retry, this);
    }
  }

  void resume_accepting() {
    if (accept_source_ == 0) {
      accept_source_ = g_unix_fd_add(listener_.get(), G_IO_IN, &SocketInstanceGuard::on_acceptable, this);
    }
  }

  static gboolean on_retry(gpointer data) {
    auto* self = static_cast<SocketInstanceGuard*>(data);
    self->retry_source_ = 0;
    self->resume_accepting();
    return G_SOURCE_REMOVE;
  }

  void deliver(std::uint64_t kind, const std::string& payload) {
    auto handoff = base::decode_handoff(kind, reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    if (!handoff || !on_handoff_) return;
    try {
      on_handoff_(std::move(*handoff));
    } catch (...) {
      // The program's callback must not unwind through the main loop.
    }
  }

  FileDescriptor folder_;
  FileDescriptor lock_;
  FileDescriptor listener_;
  std::string socket_name_;
  guint accept_source_ = 0;
  guint retry_source_ = 0;
  std::function<void(base::Handoff)> on_handoff_;
  std::map<Connection*, std::unique_ptr<Connection>> connections_;
};

// Binds the hand-off socket. Called with the lock held, so a socket file left
// at the path can only be a leftover of an instance that ended abnormally.
FileDescriptor bind_listener(int folder, const std::string& address_path, const std::string& socket_name) {
  FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return {};
  unlinkat(folder, socket_name.c_str(), 0);
  const sockaddr_un address = socket_address(address_path);
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  // The closed folder keeps others out already; the socket is closed too,
  // and stays usable when that fails.
  [[maybe_unused]] const int closed = fchmodat(folder, socket_name.c_str(), 0600, 0);
  if (::listen(fd.get(), SOMAXCONN) != 0) {
    unlinkat(folder, socket_name.c_str(), 0);
    return {};
  }
  return fd;
}

}  // namespace

std::unique_ptr<InstanceGuard> acquire_instance(const std::string& identifier,
                                                const std::vector<std::string>& arguments) {
  const base::InstanceNames names = base::instance_names(identifier);
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  const char* cache_dir = g_get_user_cache_dir();
  const std::vector<std::string> choices = runtime_folder_choices(
      runtime_dir ? std::optional<std::string_view>(runtime_dir) : std::nullopt, cache_dir, identifier);

  // Whatever keeps the guard from working makes this the running instance,
  // without hand-offs, rather than keeping the program from starting.
  std::string folder;
  FileDescriptor folder_fd;
  const std::string in_cache = runtime_folder_path(std::nullopt, cache_dir, identifier);
  for (const std::string& choice : choices) {
    if (choice == in_cache) g_mkdir_with_parents(cache_dir, 0700);
    folder_fd = open_trusted_folder(choice);
    if (folder_fd) {
      folder = choice;
      break;
    }
    g_message("instance folder %s is not the user's own alone; not using it", choice.c_str());
  }
  if (!folder_fd) return std::make_unique<SocketInstanceGuard>();
  const std::string address_path = socket_address_path(folder, folder_fd.get(), names.window_class);
  FileDescriptor lock;
  for (int attempt = 0; !lock; ++attempt) {
    if (attempt == kLockAttempts) return std::make_unique<SocketInstanceGuard>();
    lock = open_own_lock(folder_fd.get(), names.lock);
    if (!lock) return std::make_unique<SocketInstanceGuard>();
    int locked = 0;
    do {
      locked = flock(lock.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      if (errno != EWOULDBLOCK) return std::make_unique<SocketInstanceGuard>();
      if (!address_path.empty()) hand_over(address_path, arguments);
      return nullptr;
    }
    // A start that replaced a lock file that was not the user's own at the
    // same moment may have taken the name from this one: lock the file
    // that has it.
    if (!still_named(folder_fd.get(), names.lock, lock.get())) lock.reset();
  }

  FileDescriptor listener;
  if (!address_path.empty()) listener = bind_listener(folder_fd.get(), address_path, names.window_class);
  return std::make_unique<SocketInstanceGuard>(std::move(folder_fd), std::move(lock), std::move(listener),
                                               names.window_class);
}

}  // namespace tavoru::gtk
