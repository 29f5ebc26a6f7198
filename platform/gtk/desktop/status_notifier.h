#pragma once

// The tray icon as a StatusNotifierItem on the session bus, its menu served
// over com.canonical.dbusmenu.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gtk/support/tray_pixmap.h"

namespace tavoru::gtk {

class StatusNotifier {
 public:
  virtual ~StatusNotifier() = default;  // removes the item from the bus
  // Whether a watcher has the item: the desktop's tray shows it.
  virtual bool registered() const = 0;
};

// The item's icon: the name of the installed icon and the folder of themes it
// was installed in (empty: the system's places only), which hosts draw at
// the size they need; and its pixels at several sizes for hosts that cannot
// find that name (a build that is not installed).
struct TrayIcon {
  std::string name;
  std::string theme_path;
  std::vector<RgbaImage> pixmaps;
};

struct StatusNotifierHooks {
  // The host handed over an activation token for the request that follows
  // (ProvideXdgActivationToken), already checked to be one a display takes.
  std::function<void(std::string token)> on_activation_token;
  // registered() changed.
  std::function<void()> on_registration;
};

// Exports the item and registers it with the watcher whenever one is present.
// Handlers run on the main thread.
base::Result<std::unique_ptr<StatusNotifier>> create_status_notifier(platform::TraySettings settings, TrayIcon icon,
                                                                     StatusNotifierHooks hooks);

}  // namespace tavoru::gtk
