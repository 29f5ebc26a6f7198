#include "platform/gtk/engine/page_load_order.h"

#include <algorithm>
#include <utility>

#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

namespace {

// Long enough for a page on a good connection, short enough that a slow or
// hanging one does not keep the others blank for long.
constexpr guint kLongestWaitMs = 2000;

void forget_view(WebKitWebView*& view) {
  if (!view) return;
  g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
  view = nullptr;
}

}  // namespace

PageLoadOrder::~PageLoadOrder() {
  if (deadline_) g_source_remove(deadline_);
  for (auto& watched : first_) stop_watching(*watched);
  for (auto& waiting : waiting_) forget_view(waiting->view);
}

void PageLoadOrder::stop_watching(Watched& watched) {
  if (watched.view) g_signal_handler_disconnect(watched.view, watched.handler);
  forget_view(watched.view);
}

void PageLoadOrder::goes_first(WebKitWebView* view) {
  auto watched = std::make_unique<Watched>();
  watched->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&watched->view));
  watched->handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  first_.push_back(std::move(watched));
}

void PageLoadOrder::when_free(WebKitWebView* view, std::function<void()> start) {
  if (!busy()) {
    start();
    return;
  }
  auto waiting = std::make_unique<Waiting>();
  waiting->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&waiting->view));
  waiting->start = std::move(start);
  waiting_.push_back(std::move(waiting));
  arm_deadline();
}

bool PageLoadOrder::busy() const {
  return std::ranges::any_of(first_, [](const auto& watched) { return watched->view != nullptr; });
}

void PageLoadOrder::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  // A failed load ends with FINISHED too.
  if (event != WEBKIT_LOAD_FINISHED) return;
  guard_callback("page loaded", [&] {
    auto& order = *static_cast<PageLoadOrder*>(self);
    const auto found = std::ranges::find_if(order.first_, [view](const auto& watched) { return watched->view == view; });
    if (found != order.first_.end()) order.finished(**found);
  });
}

void PageLoadOrder::finished(Watched& watched) {
  stop_watching(watched);
  if (!busy()) start_waiting();
}

void PageLoadOrder::start_waiting() {
  first_.clear();
  if (deadline_) {
    g_source_remove(deadline_);
    deadline_ = 0;
  }
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& page : waiting) {
    WebKitWebView* view = page->view;
    forget_view(page->view);
    // The program navigated the view meanwhile: that load is the newer wish.
    if (!view || webkit_web_view_get_uri(view)) continue;
    page->start();
  }
}

void PageLoadOrder::arm_deadline() {
  if (!deadline_) deadline_ = g_timeout_add(kLongestWaitMs, on_deadline, this);
}

gboolean PageLoadOrder::on_deadline(gpointer self) {
  auto& order = *static_cast<PageLoadOrder*>(self);
  order.deadline_ = 0;
  guard_callback("page wait over", [&] {
    for (auto& watched : order.first_) stop_watching(*watched);
    order.start_waiting();
  });
  return G_SOURCE_REMOVE;
}

}  // namespace tavoru::gtk
