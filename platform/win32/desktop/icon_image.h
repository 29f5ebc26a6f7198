#pragma once

// Icons to RGBA pixels and back.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavoru::win32 {

// RGBA pixels, row by row, no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The icon's pixels with straight alpha. An icon without an alpha channel
// takes its transparency from its mask.
std::optional<RgbaImage> icon_to_image(HICON icon);

// A new icon the caller destroys; null when `image` is empty or malformed.
HICON image_to_icon(const RgbaImage& image);

}  // namespace tavoru::win32
