#include "platform/gtk/window_icon.h"

#include <gio/gio.h>

#include <cstring>

// Generated with the icon; referencing it also links in its registration.
extern "C" GResource* tavoru_backend_get_resource(void);

namespace tavoru::gtk {

namespace {
constexpr const char* kIconResource = "/app/tavoru/icon.png";
}

GObjectPtr<GdkPixbuf> load_window_icon() {
  g_autoptr(GInputStream) stream =
      g_resource_open_stream(tavoru_backend_get_resource(), kIconResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!stream) return nullptr;
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_stream(stream, nullptr, nullptr));
}

std::optional<platform::Image> to_image(GdkPixbuf* pixbuf) {
  if (!pixbuf) return std::nullopt;
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba) != 8 || gdk_pixbuf_get_n_channels(rgba) != 4) return std::nullopt;
  platform::Image image;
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
