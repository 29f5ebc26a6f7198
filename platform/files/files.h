#pragma once

// The program's own files (the state files, a download's fresh name) live in
// folders where another process of the user may have left anything: a FIFO
// that would block an open() for good, a file someone else holds open, a
// link the user made to keep a file elsewhere. These are the few operations
// the program needs on them, each done with the system's own calls.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tavoru::files {

struct FileContent {
  std::optional<std::string> bytes;  // the whole file, when it was read
  bool over_limit = false;           // a regular file larger than the limit: there, but not read
};

// The bytes of `path` when it is, or links to, a regular file (not a FIFO,
// device or folder) of at most `limit` bytes. Links are followed only where
// the user (or the system) made them. Never blocks on what it finds.
FileContent read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Writes `bytes` to a new file beside the file `path` names (the target of
// the user's links, followed as read_regular_file follows them), created
// exclusively under a name nobody can have prepared, flushed to the disk,
// then renamed over it in one step: the file holds either its old content
// or the new, never a part, also after a power cut. Anything there that is
// not a regular file is left alone, and nothing of a failed attempt stays.
base::Status replace_file(const std::filesystem::path& path, std::string_view bytes);

// Creates `path` empty unless anything, a link included, is there already:
// the name is then the caller's alone.
base::Status create_new_file(const std::filesystem::path& path);

}  // namespace tavoru::files
