#pragma once

// The program's own files (the state files, a download's fresh name) live in
// folders where another process of the user may have left anything: a FIFO
// that would block an open() for good, a link that would send a write
// elsewhere, a file someone else holds open. These are the few operations
// the program needs on them, each done with the system's own calls.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tavoru::files {

// The bytes of `path` when it is a regular file (not a link, FIFO, device or
// folder) of at most `limit` bytes. Never blocks on what it finds.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Writes `bytes` to a new file beside `path`, created exclusively under a
// name nobody can have prepared, then renames it over `path` in one step:
// `path` holds either its old content or the new, never a part. Nothing of
// the attempt is left behind when it fails.
base::Status replace_file(const std::filesystem::path& path, std::string_view bytes);

// Creates `path` empty unless anything, a link included, is there already:
// the name is then the caller's alone.
base::Status create_new_file(const std::filesystem::path& path);

}  // namespace tavoru::files
