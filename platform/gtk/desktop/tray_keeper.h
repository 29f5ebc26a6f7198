#pragma once

// The tray item of a client that may start before its session bus can be
// reached (or without one at all): the client runs on, and the item appears
// once the bus answers.

#include <glib.h>

#include <memory>

#include "platform/api.h"
#include "platform/gtk/desktop/status_notifier.h"

namespace tavoru::gtk {

class TrayKeeper {
 public:
  ~TrayKeeper();
  TrayKeeper(const TrayKeeper&) = delete;
  TrayKeeper& operator=(const TrayKeeper&) = delete;

  // Shows the item now, or as soon as the session bus can be reached; fails
  // only when the bus is there and refuses the item.
  static base::Result<std::unique_ptr<TrayKeeper>> create(platform::TraySettings settings, TrayIcon icon);

 private:
  TrayKeeper(platform::TraySettings settings, TrayIcon icon) : settings_(std::move(settings)), icon_(std::move(icon)) {}
  enum class Attempt { Shown, NoBus, Refused };
  Attempt attempt(std::string& error);
  static gboolean on_retry(gpointer self);

  platform::TraySettings settings_;
  TrayIcon icon_;
  std::unique_ptr<StatusNotifier> item_;
  guint retry_source_ = 0;
};

}  // namespace tavoru::gtk
