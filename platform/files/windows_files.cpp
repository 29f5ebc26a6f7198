#include "platform/files/files.h"

#include <windows.h>

#include <array>
#include <utility>

#include "platform/files/staging_name.h"
#include "platform/win32/system/system_error.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::files {
namespace {

// Closes on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool close() {
    if (!valid()) return true;
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

base::Status failed(std::string_view what, const std::filesystem::path& path, DWORD error) {
  std::string message(what);
  message += ' ';
  message += win32::to_utf8(path.native());
  message += ": ";
  message += win32::describe_system_error(error);
  return base::Status::failure(std::move(message));
}

// A new file that nothing was in the way of: CREATE_NEW fails on anything
// there, and FILE_FLAG_OPEN_REPARSE_POINT keeps a link of that name from
// being followed.
HANDLE create_exclusively(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  // The link itself is opened, not what it names, and turned away below; a
  // folder does not open without FILE_FLAG_BACKUP_SEMANTICS. Others may go
  // on writing, renaming or deleting the file meanwhile.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION facts{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &facts) ||
      (facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr)) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk.data(), n);
    if (bytes.size() > limit) return std::nullopt;
  }
}

base::Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path staging = staging_name(path);
  Handle file(create_exclusively(staging));
  if (!file.valid()) return failed("cannot create", staging, GetLastError());
  if (!write_all(file.get(), bytes) || !file.close()) {
    const DWORD error = GetLastError();
    file.close();
    DeleteFileW(staging.c_str());
    return failed("cannot write", staging, error);
  }
  // Replaces a file that others hold open only where they allowed its
  // deletion (FILE_SHARE_DELETE); otherwise `path` keeps its old content.
  // A scanner or an indexer holds a file so for a moment: the move is tried
  // again a few times, about a third of a second in all.
  bool moved = MoveFileExW(staging.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  for (DWORD wait = 10; !moved && wait <= 160; wait *= 2) {
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) break;
    Sleep(wait);
    moved = MoveFileExW(staging.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  if (!moved) {
    const DWORD error = GetLastError();
    DeleteFileW(staging.c_str());
    return failed("cannot replace", path, error);
  }
  return base::Status::success();
}

base::Status create_new_file(const std::filesystem::path& path) {
  Handle file(create_exclusively(path));
  if (!file.valid()) return failed("cannot create", path, GetLastError());
  return base::Status::success();
}

}  // namespace tavoru::files
