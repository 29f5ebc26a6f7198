#pragma once

#include <string>

#include "base/result.h"

namespace tavoru::gtk {

// Hands `url` to the desktop's default handler for its scheme.
base::Status open_with_default_handler(const std::string& url);

}  // namespace tavoru::gtk
