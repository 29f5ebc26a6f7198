#include "platform/win32/desktop/default_icon.h"

#include <windows.h>

#include "platform/win32/desktop/icon_image.h"
#include "platform/win32/resources/resource_ids.h"

namespace tavoru::win32 {
namespace {

int standard_icon_metric(int index) {
  const int metric = GetSystemMetrics(index);
  return metric < 1 ? 32 : metric;
}

}  // namespace

std::optional<RgbaImage> load_default_window_icon() {
  auto* icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TAVORU_APPLICATION_ICON),
                                             IMAGE_ICON, standard_icon_metric(SM_CXICON),
                                             standard_icon_metric(SM_CYICON), LR_DEFAULTCOLOR));
  if (icon == nullptr) return std::nullopt;
  auto image = icon_to_image(icon);
  DestroyIcon(icon);
  return image;
}

HICON load_small_application_icon() {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TAVORU_APPLICATION_ICON), IMAGE_ICON,
                                       standard_icon_metric(SM_CXSMICON), standard_icon_metric(SM_CYSMICON),
                                       LR_DEFAULTCOLOR));
}

}  // namespace tavoru::win32
