#pragma once

// The tray icon in an X11 tray that takes only embedded icons (the system
// tray protocol through XEmbed), for desktops without a StatusNotifierItem
// host. Its menu is a GTK menu of our own.

#include <functional>
#include <memory>

#include "platform/api.h"
#include "platform/gtk/desktop/status_notifier.h"

namespace tavoru::gtk {

class XEmbedTray {
 public:
  virtual ~XEmbedTray() = default;  // takes the icon out of the tray
  // Whether a tray holds the icon now.
  virtual bool embedded() const = 0;
};

// Offers the icon to the X11 display's tray, which takes it when there is
// one, now or once one starts; `on_embedding` is called each time that
// changes. Null on a display that is not X11. Handlers run on the main thread.
std::unique_ptr<XEmbedTray> create_xembed_tray(const platform::TraySettings& settings, const TrayIcon& icon,
                                               std::function<void()> on_embedding);

}  // namespace tavoru::gtk
