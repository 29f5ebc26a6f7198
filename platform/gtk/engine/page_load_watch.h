#pragma once

// Tells how each load of a view's page ends, and keeps the engine's own error
// page away: the program shows its own, or nothing.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/api.h"

namespace tavoru::gtk {

class PageLoadWatch {
 public:
  PageLoadWatch(WebKitWebView* view, std::function<void(const platform::PageLoad&)> report);
  ~PageLoadWatch();
  PageLoadWatch(const PageLoadWatch&) = delete;
  PageLoadWatch& operator=(const PageLoadWatch&) = delete;

  // Shows `html` under the address that failed last, so that a reload tries
  // that address again.
  base::Status show_error_page(const std::string& html);
  // The view is going away with its window.
  void forget_view();

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer self);
  static gboolean load_error_page(gpointer self);
  void failed(platform::PageLoadOutcome outcome, const char* uri);

  WebKitWebView* view_;
  std::function<void(const platform::PageLoad&)> report_;
  std::string failed_uri_;  // the address of the last failed load
  std::string error_page_;  // waiting for the failed load to end
  guint error_page_source_ = 0;
  bool load_failed_ = false;          // the current load has failed
  bool error_page_requested_ = false;  // the current load is our error page
  bool showing_error_page_ = false;
};

}  // namespace tavoru::gtk
