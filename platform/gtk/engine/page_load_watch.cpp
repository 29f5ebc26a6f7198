#include "platform/gtk/engine/page_load_watch.h"

#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

namespace {

// A load the user or the page replaced, or one that became a download, did
// not fail to reach anything.
bool is_interruption(const GError* error) {
  if (!error) return false;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return true;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return true;
  return error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR;
}

}  // namespace

PageLoadWatch::PageLoadWatch(WebKitWebView* view, std::function<void(const platform::PageLoad&)> report)
    : view_(view), report_(std::move(report)) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), this);
}

PageLoadWatch::~PageLoadWatch() { forget_view(); }

void PageLoadWatch::forget_view() {
  if (error_page_source_ != 0) g_source_remove(error_page_source_);
  error_page_source_ = 0;
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  view_ = nullptr;
}

base::Status PageLoadWatch::show_error_page(const std::string& html) {
  if (!view_) return base::Status::failure("the window no longer exists");
  if (load_ == Load::Page) {
    // No load failed: the page shown is the one given up.
    const char* shown = webkit_web_view_get_uri(view_);
    failed_uri_ = shown ? shown : "";
  }
  if (failed_uri_.empty()) return base::Status::failure("no page to stand in for");
  // Loaded once the failed load has ended, so that its end is not taken
  // for the error page's.
  error_page_ = html;
  if (error_page_source_ == 0) error_page_source_ = g_idle_add(load_error_page, this);
  return base::Status::success();
}

gboolean PageLoadWatch::load_error_page(gpointer self) {
  auto& watch = *static_cast<PageLoadWatch*>(self);
  watch.error_page_source_ = 0;
  guard_callback("error page", [&] {
    if (!watch.view_) return;
    watch.load_ = Load::ErrorPageAsked;
    // The engine reloads the page's base address, not the one it stands in
    // for: both are the failed one, so that a reload tries it again.
    webkit_web_view_load_alternate_html(watch.view_, watch.error_page_.c_str(), watch.failed_uri_.c_str(),
                                        watch.failed_uri_.c_str());
  });
  return G_SOURCE_REMOVE;
}

void PageLoadWatch::failed(platform::PageLoadOutcome outcome, const char* uri) {
  // An error page on its way stays so: it replaces whatever failed.
  if (load_ != Load::ErrorPageAsked) load_ = Load::Failed;
  failed_uri_ = uri ? uri : "";
  report_({outcome, failed_uri_});
}

void PageLoadWatch::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  guard_callback("page load", [&] {
    auto& watch = *static_cast<PageLoadWatch*>(self);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        // The error page's own load starts as asked.
        if (watch.load_ != Load::ErrorPageAsked) watch.load_ = Load::Page;
        return;
      case WEBKIT_LOAD_COMMITTED:
        if (watch.load_ == Load::ErrorPageAsked) watch.load_ = Load::ErrorPage;
        return;
      case WEBKIT_LOAD_FINISHED: {
        // A failed load finishes too, after its failure was told; so does
        // one that the error page on its way replaces.
        if (watch.load_ != Load::Page) return;
        const char* uri = webkit_web_view_get_uri(view);
        watch.report_({platform::PageLoadOutcome::Loaded, uri ? uri : ""});
        return;
      }
      case WEBKIT_LOAD_REDIRECTED:
        return;
    }
  });
}

gboolean PageLoadWatch::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  guard_callback("page load failed", [&] {
    if (is_interruption(error)) return;
    static_cast<PageLoadWatch*>(self)->failed(platform::PageLoadOutcome::Unreachable, uri);
  });
  return TRUE;  // no error page of the engine's
}

gboolean PageLoadWatch::on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                      gpointer self) {
  guard_callback("certificate refused", [&] {
    static_cast<PageLoadWatch*>(self)->failed(platform::PageLoadOutcome::Insecure, uri);
  });
  return TRUE;  // the load stays refused, and nothing offers to accept the certificate
}

}  // namespace tavoru::gtk
