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

  // Shows `html` under the address that failed last (or, when none did, the
  // page's own), so that a reload tries that address again.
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
  // What the view's current load is. Only a page load that ends as Loading
  // is reported as loaded.
  enum class Load {
    Page,            // a page of the window's, going well so far
    Failed,          // a load whose failure was reported
    ErrorPageAsked,  // our error page is on its way, in place of what loads
    ErrorPage,       // our error page, committed
  };

  std::string failed_uri_;  // the address of the last failed load
  std::string error_page_;  // waiting for the failed load to end
  guint error_page_source_ = 0;
  Load load_ = Load::Page;
};

}  // namespace tavoru::gtk
