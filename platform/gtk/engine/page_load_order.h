#pragma once

// The windows share one web process. A page that may wait starts only once
// the pages that went first have loaded, so it does not hold them up; a
// waiting page never waits longer than a short while, whatever the pages
// before it do.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavoru::gtk {

class PageLoadOrder {
 public:
  PageLoadOrder() = default;
  ~PageLoadOrder();
  PageLoadOrder(const PageLoadOrder&) = delete;
  PageLoadOrder& operator=(const PageLoadOrder&) = delete;

  // `view` has just started its first page: pages that wait, wait for it.
  void goes_first(WebKitWebView* view);
  // Runs `start` (which loads the page of `view`) now when nothing goes
  // first, else once everything that goes first has loaded. When `view` is
  // gone or has been sent somewhere else by then, `start` is dropped.
  void when_free(WebKitWebView* view, std::function<void()> start);

 private:
  // Views are held by weak pointers: a window may go away while its page
  // loads.
  struct Watched {
    WebKitWebView* view = nullptr;
    gulong handler = 0;
  };
  struct Waiting {
    WebKitWebView* view = nullptr;
    std::function<void()> start;
  };

  bool busy() const;
  static void stop_watching(Watched& watched);
  void finished(Watched& watched);
  void start_waiting();
  void arm_deadline();
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_deadline(gpointer self);

  std::vector<std::unique_ptr<Watched>> first_;
  std::vector<std::unique_ptr<Waiting>> waiting_;
  guint deadline_ = 0;
};

}  // namespace tavoru::gtk
