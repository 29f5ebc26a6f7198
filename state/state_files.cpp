#include "state/state_files.h"

#include <array>
#include <fstream>
#include <system_error>

#include "base/utf8.h"

namespace tavoru::state {
namespace {

// The program writes a widget code or a position, a few hundred bytes at
// most. Anything far larger is not one of its files, and is not worth
// holding in memory.
constexpr std::size_t kMaxStateFileBytes = 1 << 20;

std::filesystem::path with_suffix(std::filesystem::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  std::array<char, 4096> chunk{};
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxStateFileBytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace

std::filesystem::path resolve_state_directory(platform::App& app) {
  auto found = app.app_data_dir();
  std::filesystem::path directory = found ? std::move(found).value() : std::filesystem::path(".");
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  return directory;
}

std::string read_state_file(platform::App& app, std::string_view name) {
  const auto bytes = read_whole_file(resolve_state_directory(app) / name);
  if (!bytes || !base::is_valid_utf8(*bytes)) return {};
  return std::string(base::trim_white_space(*bytes));
}

void write_state_file(platform::App& app, std::string_view name, std::string_view text) {
  // The new content goes to a file beside the old one and then replaces it
  // in one rename, so a failed or interrupted write never leaves the state
  // file empty or cut short.
  const auto target = resolve_state_directory(app) / name;
  const auto staging = with_suffix(target, ".tmp");
  std::error_code error;
  if (!write_whole_file(staging, text)) {
    std::filesystem::remove(staging, error);
    return;
  }
  std::filesystem::rename(staging, target, error);
  if (error) std::filesystem::remove(staging, error);
}

}  // namespace tavoru::state
