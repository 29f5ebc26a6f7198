#pragma once

// The file name a download is saved under.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavoru::page_rules {

// The suggested name as a plain file name: no folders, no control
// characters, no leading dots (a hidden file nobody would notice) and never a
// name ending in ".desktop" (a launcher the desktop would run). An empty
// result becomes "download".
std::string safe_download_name(std::string_view suggested);

// `name`, or "name (1).ext", "name (2).ext", ... up to "name (999).ext": the
// first one `taken` does not claim; nothing when it claims them all.
std::optional<std::string> free_download_name(const std::string& name,
                                              const std::function<bool(const std::string&)>& taken);

}  // namespace tavoru::page_rules
