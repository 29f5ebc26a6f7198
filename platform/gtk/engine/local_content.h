#pragma once

// Serves the program's local content under the local scheme.

#include <webkit2/webkit2.h>

#include "platform/api.h"

namespace tavoru::gtk {

void register_local_content(WebKitWebContext* context,
                            std::function<std::optional<platform::LocalAsset>(std::string_view path)> lookup);

}  // namespace tavoru::gtk
