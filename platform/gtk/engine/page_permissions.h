#pragma once

// Puts the engine's permission requests of a view to the program.

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/api.h"

namespace tavoru::gtk {

// The kind of request the engine makes, as the program names it.
platform::PermissionKind permission_kind(WebKitPermissionRequest* request);

class PagePermissions {
 public:
  // Watches `view` (which outlives it); without `decide`, the engine answers.
  PagePermissions(WebKitWebView* view, std::function<platform::PermissionDecision(platform::PermissionKind)> decide);
  ~PagePermissions();
  PagePermissions(const PagePermissions&) = delete;
  PagePermissions& operator=(const PagePermissions&) = delete;

 private:
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);

  WebKitWebView* view_;
  std::function<platform::PermissionDecision(platform::PermissionKind)> decide_;
};

}  // namespace tavoru::gtk
