#include "platform/win32/desktop/icon_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tavoru::win32 {
namespace {

BITMAPINFO top_down_32bpp(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Pixels as 0xAARRGGBB words, top row first. Monochrome bitmaps read as black
// (0) and white (1).
std::optional<std::vector<std::uint32_t>> read_pixels(HBITMAP bitmap, LONG width, LONG height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  BITMAPINFO info = top_down_32bpp(width, height);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) return std::nullopt;
  return pixels;
}

bool is_white(std::uint32_t pixel) { return (pixel & 0x00FFFFFF) != 0; }

struct IconBitmaps {
  ICONINFO info{};
  ~IconBitmaps() {
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  }
};

RgbaImage to_rgba(LONG width, LONG height, const std::vector<std::uint32_t>& bgra) {
  RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
  image.rgba.reserve(bgra.size() * 4);
  for (const std::uint32_t pixel : bgra) {
    image.rgba.push_back(static_cast<std::uint8_t>(pixel >> 16));
    image.rgba.push_back(static_cast<std::uint8_t>(pixel >> 8));
    image.rgba.push_back(static_cast<std::uint8_t>(pixel));
    image.rgba.push_back(static_cast<std::uint8_t>(pixel >> 24));
  }
  return image;
}

}  // namespace

std::optional<RgbaImage> icon_to_image(HICON icon) {
  IconBitmaps bitmaps;
  if (icon == nullptr || !GetIconInfo(icon, &bitmaps.info)) return std::nullopt;
  BITMAP mask{};
  if (GetObjectW(bitmaps.info.hbmMask, sizeof mask, &mask) == 0) return std::nullopt;
  const LONG width = mask.bmWidth;

  if (bitmaps.info.hbmColor == nullptr) {
    // Monochrome: the mask holds the AND rows above the XOR rows.
    const LONG height = mask.bmHeight / 2;
    const auto bits = read_pixels(bitmaps.info.hbmMask, width, height * 2);
    if (!bits || height == 0) return std::nullopt;
    std::vector<std::uint32_t> pixels(bits->size() / 2);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const bool transparent = is_white((*bits)[i]) && !is_white((*bits)[i + pixels.size()]);
      const bool white = !is_white((*bits)[i]) && is_white((*bits)[i + pixels.size()]);
      pixels[i] = transparent ? 0 : white ? 0xFFFFFFFF : 0xFF000000;
    }
    return to_rgba(width, height, pixels);
  }

  const LONG height = mask.bmHeight;
  auto color = read_pixels(bitmaps.info.hbmColor, width, height);
  if (!color) return std::nullopt;
  const bool has_alpha = std::any_of(color->begin(), color->end(), [](std::uint32_t p) { return (p >> 24) != 0; });
  if (!has_alpha) {
    const auto transparency = read_pixels(bitmaps.info.hbmMask, width, height);
    if (!transparency) return std::nullopt;
    for (std::size_t i = 0; i < color->size(); ++i) {
      (*color)[i] = is_white((*transparency)[i]) ? 0 : ((*color)[i] | 0xFF000000);
    }
  }
  return to_rgba(width, height, *color);
}

HICON image_to_icon(const RgbaImage& image) {
  const auto width = static_cast<LONG>(image.width);
  const auto height = static_cast<LONG>(image.height);
  if (width <= 0 || height <= 0 || image.rgba.size() != std::size_t{image.width} * image.height * 4) return nullptr;

  BITMAPINFO info = top_down_32bpp(width, height);
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (color == nullptr) return nullptr;
  auto* bgra = static_cast<std::uint8_t*>(bits);
  // Mask rows are padded to 16 bits; a set bit marks a transparent pixel for
  // whoever draws without the alpha channel.
  const std::size_t mask_stride = ((static_cast<std::size_t>(width) + 15) / 16) * 2;
  std::vector<std::uint8_t> mask_bits(mask_stride * static_cast<std::size_t>(height), 0);
  for (std::size_t i = 0; i < std::size_t{image.width} * image.height; ++i) {
    bgra[i * 4 + 0] = image.rgba[i * 4 + 2];
    bgra[i * 4 + 1] = image.rgba[i * 4 + 1];
    bgra[i * 4 + 2] = image.rgba[i * 4 + 0];
    bgra[i * 4 + 3] = image.rgba[i * 4 + 3];
    if (image.rgba[i * 4 + 3] == 0) {
      const std::size_t x = i % image.width;
      const std::size_t y = i / image.width;
      mask_bits[y * mask_stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  HBITMAP mask = CreateBitmap(width, height, 1, 1, mask_bits.data());
  HICON icon = nullptr;
  if (mask != nullptr) {
    ICONINFO icon_info{TRUE, 0, 0, mask, color};
    icon = CreateIconIndirect(&icon_info);
    DeleteObject(mask);
  }
  DeleteObject(color);
  return icon;
}

}  // namespace tavoru::win32
