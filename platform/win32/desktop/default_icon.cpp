#include "platform/win32/desktop/default_icon.h"

#include <windows.h>

#include "platform/win32/resources/resource_ids.h"

namespace tavoru::win32 {
namespace {

int standard_icon_metric(int index) {
  const int metric = GetSystemMetrics(index);
  return metric < 1 ? 32 : metric;
}

}  // namespace

HICON load_small_application_icon() {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TAVORU_APPLICATION_ICON), IMAGE_ICON,
                                       standard_icon_metric(SM_CXSMICON), standard_icon_metric(SM_CYSMICON),
                                       LR_DEFAULTCOLOR));
}

}  // namespace tavoru::win32
