#pragma once

#include <optional>
#include <string_view>

#include "assets/start_page.h"
#include "platform/api.h"

namespace tavoru::assets {

// Looks `path` up in the local content: the path itself, then with ".html"
// appended, then followed by "/index.html", and finally "/index.html".
std::optional<platform::LocalAsset> lookup_local_content(std::string_view path);

}  // namespace tavoru::assets
