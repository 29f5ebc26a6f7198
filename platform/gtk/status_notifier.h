#pragma once

// The tray icon as a StatusNotifierItem on the session bus, its menu served
// over com.canonical.dbusmenu.

#include <memory>

#include "platform/api.h"

namespace tavoru::gtk {

class StatusNotifier {
 public:
  virtual ~StatusNotifier() = default;  // removes the item from the bus
};

// Exports the item and registers it with the watcher whenever one is present.
// Handlers run on the main thread.
platform::Result<std::unique_ptr<StatusNotifier>> create_status_notifier(platform::TraySettings settings);

}  // namespace tavoru::gtk
