#include "platform/gtk/desktop/tray_keeper.h"

#include <gio/gio.h>

#include <string>
#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

namespace {

// A bus that comes up later (a session started in another order, a bus
// restarted) is found within this time; a failed attempt costs a failed
// connect() and nothing more.
constexpr guint kBusRetrySeconds = 2;

bool session_bus_reachable() {
  // The connection is a process-wide singleton: the item below uses the same.
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus != nullptr;
}

}  // namespace

TrayKeeper::~TrayKeeper() {
  if (retry_source_ != 0) g_source_remove(retry_source_);
}

base::Result<std::unique_ptr<TrayKeeper>> TrayKeeper::create(platform::TraySettings settings, TrayIcon icon,
                                                             std::function<void(std::string)> on_activation_token) {
  std::unique_ptr<TrayKeeper> keeper(
      new TrayKeeper(std::move(settings), std::move(icon), std::move(on_activation_token)));
  std::string error;
  switch (keeper->attempt(error)) {
    case Attempt::Refused:
      return base::Result<std::unique_ptr<TrayKeeper>>::failure(error);
    case Attempt::NoBus:
      keeper->retry_source_ = g_timeout_add_seconds(kBusRetrySeconds, on_retry, keeper.get());
      keeper->settle_xembed();
      break;
    case Attempt::Shown:
      break;
  }
  return keeper;
}

TrayKeeper::Attempt TrayKeeper::attempt(std::string& error) {
  if (!session_bus_reachable()) return Attempt::NoBus;
  StatusNotifierHooks hooks;
  hooks.on_activation_token = on_activation_token_;
  // The item is told of the watcher only after it exists.
  hooks.on_registration = [this] { settle_xembed(); };
  auto created = create_status_notifier(settings_, icon_, std::move(hooks));
  if (!created) {
    error = created.error();
    return Attempt::Refused;
  }
  item_ = std::move(created).value();
  return Attempt::Shown;
}

bool TrayKeeper::shown() const {
  return (item_ && item_->registered()) || (xembed_ && xembed_->embedded());
}

void TrayKeeper::settle_xembed() {
  if (item_ && item_->registered()) {
    xembed_.reset();
  } else if (!xembed_) {
    xembed_ = create_xembed_tray(settings_, icon_, nullptr);
  }
}

gboolean TrayKeeper::on_retry(gpointer self) {
  auto& keeper = *static_cast<TrayKeeper*>(self);
  bool again = false;
  guard_callback("tray", [&] {
    std::string error;
    again = keeper.attempt(error) == Attempt::NoBus;
  });
  if (!again) keeper.retry_source_ = 0;
  return again ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace tavoru::gtk
