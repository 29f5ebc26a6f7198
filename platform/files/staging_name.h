#pragma once

#include <filesystem>

namespace tavoru::files {

// A name beside `path` that nobody can guess ahead, for a file that is
// written in full before it takes `path`'s place.
std::filesystem::path staging_name(const std::filesystem::path& path);

}  // namespace tavoru::files
