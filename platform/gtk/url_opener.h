#pragma once

#include <string>

#include "platform/result.h"

namespace tavoru::gtk {

// Hands `url` to the desktop's default handler for its scheme.
platform::Status open_with_default_handler(const std::string& url);

}  // namespace tavoru::gtk
