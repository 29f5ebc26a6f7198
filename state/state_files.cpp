#include "state/state_files.h"

#include <system_error>

#include "base/utf8.h"
#include "platform/files/files.h"

namespace tavoru::state {
namespace {

// The program writes a widget code or a position, a few hundred bytes at
// most. Anything far larger is not one of its files, and is not worth
// holding in memory.
constexpr std::size_t kMaxStateFileBytes = 1 << 20;

}  // namespace

std::filesystem::path resolve_state_directory(platform::App& app) {
  auto found = app.app_data_dir();
  std::filesystem::path directory = found ? std::move(found).value() : std::filesystem::path(".");
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  return directory;
}

StateFileText inspect_state_file(platform::App& app, std::string_view name) {
  const files::FileContent content =
      files::read_regular_file(resolve_state_directory(app) / name, kMaxStateFileBytes);
  if (!content.bytes || !base::is_valid_utf8(*content.bytes)) return {{}, content.over_limit};
  return {std::string(base::trim_white_space(*content.bytes)), false};
}

std::string read_state_file(platform::App& app, std::string_view name) { return inspect_state_file(app, name).text; }

base::Status write_state_file(platform::App& app, std::string_view name, std::string_view text) {
  // The new content goes to a file beside the old one and then replaces it
  // in one rename, so a failed or interrupted write never leaves the state
  // file empty or cut short.
  return files::replace_file(resolve_state_directory(app) / name, text);
}

}  // namespace tavoru::state
