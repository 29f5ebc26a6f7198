#pragma once

// Icons to RGBA pixels and back.

#include <windows.h>

#include <optional>

#include "platform/api.h"

namespace tavoru::win32 {

// The icon's pixels with straight alpha. An icon without an alpha channel
// takes its transparency from its mask.
std::optional<platform::Image> icon_to_image(HICON icon);

// A new icon the caller destroys; null when `image` is empty or malformed.
HICON image_to_icon(const platform::Image& image);

}  // namespace tavoru::win32
