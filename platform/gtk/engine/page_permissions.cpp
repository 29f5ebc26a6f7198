#include "platform/gtk/engine/page_permissions.h"

#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

platform::PermissionKind permission_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return platform::PermissionKind::PointerLock;
  return platform::PermissionKind::Other;
}

PagePermissions::PagePermissions(WebKitWebView* view,
                                 std::function<platform::PermissionDecision(platform::PermissionKind)> decide)
    : view_(view), decide_(std::move(decide)) {
  if (decide_) g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
}

PagePermissions::~PagePermissions() { g_signal_handlers_disconnect_by_data(view_, this); }

gboolean PagePermissions::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
  // Unanswered, the engine grants some requests (the pointer lock) by itself:
  // each is answered here, and a failure to decide denies.
  bool granted = false;
  guard_callback("permission request", [&] {
    granted = static_cast<PagePermissions*>(self)->decide_(permission_kind(request)) ==
              platform::PermissionDecision::Grant;
  });
  if (granted) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace tavoru::gtk
