#pragma once

#include <string_view>

#include "platform/api.h"

namespace tavoru::app {

// Whether the page in `caller`, shown in the window labelled `window_label`,
// may call `command`. Remote pages count when their origin has the scheme,
// host and port of one of the allowed origins; the local page always counts.
bool is_call_permitted(std::string_view command, std::string_view window_label, const platform::CallerFrame& caller);

}  // namespace tavoru::app
