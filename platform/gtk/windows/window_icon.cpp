#include "platform/gtk/windows/window_icon.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

// Generated with the icon; referencing it also links in its registration.
extern "C" GResource* tavoru_backend_get_resource(void);

namespace tavoru::gtk {

namespace {

constexpr const char* kIconResource = "/app/tavoru/icon.png";
constexpr const char* kTrayResources = "/app/tavoru/tray/";

GObjectPtr<GdkPixbuf> load_png(const char* resource) {
  g_autoptr(GBytes) png =
      g_resource_lookup_data(tavoru_backend_get_resource(), resource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!png) return nullptr;
  // Named, not sniffed: sniffing needs the system's MIME database, which a
  // session with unusual XDG_DATA_DIRS may not show.
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  gsize size = 0;
  const auto* bytes = static_cast<const guchar*>(g_bytes_get_data(png, &size));
  const bool decoded = gdk_pixbuf_loader_write(loader, bytes, size, nullptr);
  if (!gdk_pixbuf_loader_close(loader, nullptr) || !decoded) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  return GObjectPtr<GdkPixbuf>(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

}  // namespace

GObjectPtr<GdkPixbuf> load_window_icon() { return load_png(kIconResource); }

std::vector<RgbaImage> load_tray_pixmaps() {
  std::vector<RgbaImage> pixmaps;
  g_auto(GStrv) names = g_resource_enumerate_children(tavoru_backend_get_resource(), kTrayResources,
                                                       G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  for (char** name = names; name && *name; ++name) {
    const std::string resource = std::string(kTrayResources) + *name;
    if (auto image = to_image(load_png(resource.c_str()).get())) pixmaps.push_back(std::move(*image));
  }
  std::ranges::sort(pixmaps, {}, &RgbaImage::width);
  return pixmaps;
}

std::optional<RgbaImage> to_image(GdkPixbuf* pixbuf) {
  if (!pixbuf) return std::nullopt;
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba) != 8 || gdk_pixbuf_get_n_channels(rgba) != 4) return std::nullopt;
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba));
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
  image.rgba.resize(row_bytes * image.height);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    std::memcpy(image.rgba.data() + row * row_bytes, pixels + row * stride, row_bytes);
  }
  return image;
}

}  // namespace tavoru::gtk
