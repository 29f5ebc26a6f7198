#pragma once

// The tray icon wherever the desktop can show one: a StatusNotifierItem on
// the session bus (which may come up later than the client, or never), and,
// while no watcher takes the item, an icon in the X11 XEmbed tray where there
// is one. The client runs on without either.

#include <glib.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/api.h"
#include "platform/gtk/desktop/status_notifier.h"
#include "platform/gtk/desktop/xembed_tray.h"

namespace tavoru::gtk {

class TrayKeeper {
 public:
  ~TrayKeeper();
  TrayKeeper(const TrayKeeper&) = delete;
  TrayKeeper& operator=(const TrayKeeper&) = delete;

  // Shows the item now, or as soon as a tray can take it; fails only when the
  // bus is there and refuses the item. `on_activation_token` receives the
  // tokens the tray host hands over for the activations it asks for.
  static base::Result<std::unique_ptr<TrayKeeper>> create(platform::TraySettings settings, TrayIcon icon,
                                                          std::function<void(std::string)> on_activation_token);

  // Whether a tray shows the icon now.
  bool shown() const;

 private:
  TrayKeeper(platform::TraySettings settings, TrayIcon icon, std::function<void(std::string)> on_activation_token)
      : settings_(std::move(settings)), icon_(std::move(icon)), on_activation_token_(std::move(on_activation_token)) {}
  enum class Attempt { Shown, NoBus, Refused };
  Attempt attempt(std::string& error);
  static gboolean on_retry(gpointer self);
  // The XEmbed icon while no watcher has the item, none once one has it.
  void settle_xembed();

  platform::TraySettings settings_;
  TrayIcon icon_;
  std::function<void(std::string)> on_activation_token_;
  std::unique_ptr<StatusNotifier> item_;
  std::unique_ptr<XEmbedTray> xembed_;
  guint retry_source_ = 0;
};

}  // namespace tavoru::gtk
