#include "platform/win32/desktop/icon_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tavoru::win32 {
namespace {

TEST(IconImage, RgbaSurvivesTheTripThroughAnIcon) {
  // Clear, opaque red, half-covering blue, opaque white, and an odd width
  // so that the mask's row padding counts.
  const RgbaImage image{3, 2, {0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 128,
                                     255, 255, 255, 255, 10, 20, 30, 255, 0, 0, 0, 0}};
  HICON icon = image_to_icon(image);
  ASSERT_NE(icon, nullptr);
  const auto back = icon_to_image(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3u);
  EXPECT_EQ(back->height, 2u);
  EXPECT_EQ(back->rgba, image.rgba);
}

TEST(IconImage, MalformedImagesMakeNoIcon) {
  const RgbaImage malformed[] = {
      {0, 0, {}},
      {2, 2, std::vector<std::uint8_t>(15, 255)},
      {1, 1, std::vector<std::uint8_t>(8, 255)},
  };
  for (const auto& image : malformed) EXPECT_EQ(image_to_icon(image), nullptr) << image.width << "x" << image.height;
}

// Pixels of a 32-bit top-down bitmap, 0xAARRGGBB each.
HBITMAP colour_bitmap(int width, int height, const std::vector<std::uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::memcpy(bits, pixels.data(), pixels.size() * 4);
  return bitmap;
}

TEST(IconImage, IconWithoutAlphaTakesTransparencyFromItsMask) {
  // 2x1: the first pixel masked out, the second a green with no alpha set.
  HBITMAP colour = colour_bitmap(2, 1, {0x00FF0000, 0x0000FF00});
  const WORD mask_row[] = {0x0080};  // first bit set: transparent
  HBITMAP mask = CreateBitmap(2, 1, 1, 1, mask_row);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  ASSERT_NE(icon, nullptr);
  const auto image = icon_to_image(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 255, 0, 255}));
}

TEST(IconImage, MonochromeIconBecomesBlackWhiteAndClear) {
  // 3x1, AND row over XOR row: black, white, clear.
  const WORD rows[] = {0x0020, 0x0040};
  HBITMAP mask = CreateBitmap(3, 2, 1, 1, rows);
  ICONINFO info{TRUE, 0, 0, mask, nullptr};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  ASSERT_NE(icon, nullptr);
  const auto image = icon_to_image(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3u);
  EXPECT_EQ(image->height, 1u);
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tavoru::win32
