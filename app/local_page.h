#pragma once

#include <optional>
#include <string_view>

#include "platform/api.h"

namespace tavoru::app {

// The start page, exactly as served.
std::string_view start_page_html();

// Looks `path` up in the local content: the path itself, then with ".html"
// appended, then followed by "/index.html", and finally "/index.html".
std::optional<platform::LocalAsset> lookup_local_content(std::string_view path);

}  // namespace tavoru::app
