#include "platform/gtk/desktop/url_opener.h"

#include <gio/gio.h>

namespace tavoru::gtk {

base::Status open_with_default_handler(const std::string& url) {
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return base::Status::success();
  return base::Status::failure(error ? error->message : "no handler for " + url);
}

}  // namespace tavoru::gtk
