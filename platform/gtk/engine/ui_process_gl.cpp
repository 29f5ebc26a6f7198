#include "platform/gtk/engine/ui_process_gl.h"

#include <EGL/egl.h>

#include <cstdlib>

namespace tavoru::gtk {

namespace {

// The GL dispatch library's list of vendor descriptions; a list naming no
// readable description leaves it no vendor to load.
constexpr const char* kGlVendors = "__EGL_VENDOR_LIBRARY_FILENAMES";
constexpr const char* kNoVendor = "/dev/null";
constexpr const char* kGdkGl = "GDK_GL";

}  // namespace

std::optional<UiProcessGlOptOut> UiProcessGlOptOut::begin() {
  if (std::getenv(kGlVendors) || std::getenv(kGdkGl)) return std::nullopt;
  setenv(kGlVendors, kNoVendor, /*overwrite=*/1);
  // The loader reads its list once, at the first call into it; asking for
  // the client extensions is such a call and needs no display.
  eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  unsetenv(kGlVendors);
  setenv(kGdkGl, "disable", /*overwrite=*/1);
  return UiProcessGlOptOut();
}

void UiProcessGlOptOut::finish() { unsetenv(kGdkGl); }

}  // namespace tavoru::gtk
