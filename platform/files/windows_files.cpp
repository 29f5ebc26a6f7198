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

// Names the file alone: the text may reach a page, which has no business
// with the user's folders.
base::Status failed(std::string_view what, const std::filesystem::path& path, std::string_view why) {
  std::string message(what);
  message += ' ';
  message += win32::to_utf8(path.filename().native());
  message += ": ";
  message += why;
  return base::Status::failure(std::move(message));
}

base::Status failed(std::string_view what, const std::filesystem::path& path, DWORD error) {
  return failed(what, path, win32::describe_system_error(error));
}

bool is_regular_disk_file(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION facts{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &facts) &&
         (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file `path` names: itself, or where it is a link (a symbolic link the
// user made to keep the file elsewhere), the file the link leads to.
base::Result<std::filesystem::path> follow_links(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  // Opened without FILE_FLAG_OPEN_REPARSE_POINT, the name opens what it leads
  // to; FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, to be turned away.
  Handle target(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!target.valid()) {
    return base::Result<std::filesystem::path>::failure(
        failed("cannot follow", path, GetLastError()).error());
  }
  if (!is_regular_disk_file(target.get())) {
    return base::Result<std::filesystem::path>::failure(
        failed("cannot replace", path, "it is not a regular file").error());
  }
  std::wstring final_path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(target.get(), final_path.data(),
                                                   static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
    if (length == 0) {
      return base::Result<std::filesystem::path>::failure(failed("cannot follow", path, GetLastError()).error());
    }
    if (length < final_path.size()) {
      final_path.resize(length);
      return std::filesystem::path(final_path);
    }
    final_path.resize(length);
  }
}

// A new file that nothing was in the way of: CREATE_NEW fails on anything
// there, and FILE_FLAG_OPEN_REPARSE_POINT keeps a link of that name from
// being followed.
HANDLE create_exclusively(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

FileContent read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  // Links are followed to what they name; a folder does not open without
  // FILE_FLAG_BACKUP_SEMANTICS. Others may go on writing, renaming or
  // deleting the file meanwhile.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || !is_regular_disk_file(file.get())) return {};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return {};
  if (static_cast<unsigned long long>(size.QuadPart) > limit) return {std::nullopt, true};
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr)) return {};
    if (n == 0) return {std::move(bytes), false};
    bytes.append(chunk.data(), n);
    if (bytes.size() > limit) return {std::nullopt, true};
  }
}

base::Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
  const auto place = follow_links(path);
  if (!place) return base::Status::failure(place.error());
  const std::filesystem::path& target = place.value();
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return failed("cannot replace", target, "it is not a regular file");
  }
  const std::filesystem::path staging = staging_name(target);
  Handle file(create_exclusively(staging));
  if (!file.valid()) return failed("cannot create", staging, GetLastError());
  // Flushed before the move: moved first, the name could reach the disk
  // before the content does, and a power cut leave an empty file.
  if (!write_all(file.get(), bytes) || !FlushFileBuffers(file.get()) || !file.close()) {
    const DWORD error = GetLastError();
    file.close();
    DeleteFileW(staging.c_str());
    return failed("cannot write", staging, error);
  }
  // Replaces a file that others hold open only where they allowed its
  // deletion (FILE_SHARE_DELETE); otherwise the file keeps its old content.
  // MOVEFILE_WRITE_THROUGH returns once the move itself is on the disk. A
  // scanner or an indexer holds a file so for a moment: the move is tried
  // again a few times, about a third of a second in all.
  constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  bool moved = MoveFileExW(staging.c_str(), target.c_str(), kMove);
  for (DWORD wait = 10; !moved && wait <= 160; wait *= 2) {
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) break;
    Sleep(wait);
    moved = MoveFileExW(staging.c_str(), target.c_str(), kMove);
  }
  if (!moved) {
    const DWORD error = GetLastError();
    DeleteFileW(staging.c_str());
    return failed("cannot replace", target, error);
  }
  return base::Status::success();
}

base::Status create_new_file(const std::filesystem::path& path) {
  Handle file(create_exclusively(path));
  if (!file.valid()) return failed("cannot create", path, GetLastError());
  return base::Status::success();
}

}  // namespace tavoru::files
