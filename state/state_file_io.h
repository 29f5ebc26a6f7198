#pragma once

// Reading and replacing one small file of the state folder, where another
// process of the user may have left anything: a FIFO that would block an
// open() for good, a link that would send a write elsewhere.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavoru::state {

// The bytes of `path` when it is a regular file (not a link, FIFO, device or
// folder) of at most `limit` bytes. Never blocks on what it finds.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Writes `bytes` to a new file beside `path`, created exclusively under a
// name nobody can have prepared, then renames it over `path`.
bool replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tavoru::state
