#pragma once

// An image as a StatusNotifierItem icon pixmap: 32-bit ARGB pixels in
// network byte order (A, R, G, B per pixel), row by row.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavoru::gtk {

// RGBA pixels, row by row, no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Nothing when the image is empty or its pixel buffer does not match its
// size: such an image cannot be shown, and the item goes without one.
inline std::optional<std::vector<std::uint8_t>> tray_pixmap(const RgbaImage& image) {
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels == 0 || image.width > INT32_MAX || image.height > INT32_MAX || image.rgba.size() != pixels * 4) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> argb(image.rgba.size());
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    argb[i] = image.rgba[i + 3];
    argb[i + 1] = image.rgba[i];
    argb[i + 2] = image.rgba[i + 1];
    argb[i + 3] = image.rgba[i + 2];
  }
  return argb;
}

}  // namespace tavoru::gtk
