#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gtk/desktop/menu_label.h"
#include "platform/gtk/support/tray_pixmap.h"

namespace tavoru::gtk {
namespace {

TEST(TrayPixmap, ReordersEachPixelToAlphaFirst) {
  const RgbaImage image{2, 1, {0x10, 0x20, 0x30, 0xff, 0x01, 0x02, 0x03, 0x80}};
  const auto argb = tray_pixmap(image);
  ASSERT_TRUE(argb.has_value());
  EXPECT_EQ(*argb, (std::vector<std::uint8_t>{0xff, 0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03}));
}

TEST(TrayPixmap, GivesNothingForImagesThatCannotBeShown) {
  EXPECT_FALSE(tray_pixmap(RgbaImage{}).has_value());
  EXPECT_FALSE(tray_pixmap(RgbaImage{2, 2, std::vector<std::uint8_t>(15)}).has_value());
  EXPECT_FALSE(tray_pixmap(RgbaImage{2, 2, std::vector<std::uint8_t>(17)}).has_value());
  EXPECT_FALSE(tray_pixmap(RgbaImage{0, 4, {}}).has_value());
}

TEST(MenuLabel, ShowsUnderscoresAsWritten) {
  EXPECT_EQ(dbusmenu_label("Mostrar/ocultar widgets"), "Mostrar/ocultar widgets");
  EXPECT_EQ(dbusmenu_label("ligar_widget"), "ligar__widget");
  EXPECT_EQ(dbusmenu_label("__"), "____");
}

}  // namespace
}  // namespace tavoru::gtk
