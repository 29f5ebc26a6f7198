#pragma once

// Carries a window's downloads through the program's rules: where each is
// saved, whether it may go on as it grows, and its end. One that the
// program ties to the page is cancelled once the window shows another page
// or goes away.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"

namespace tavoru::gtk {

class DownloadWatch {
 public:
  using GestureLookup = std::function<platform::UserGesture(const std::string& url)>;
  struct Job;

  // Watches `view` (which outlives it); `gesture_for` names the gesture
  // behind the navigation that became a download.
  DownloadWatch(WebKitWebView* view, platform::PageHandlers handlers, GestureLookup gesture_for);
  ~DownloadWatch();
  DownloadWatch(const DownloadWatch&) = delete;
  DownloadWatch& operator=(const DownloadWatch&) = delete;

  // A download that the view's page started.
  void take(WebKitDownload* download);

 private:
  void page_left();

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  WebKitWebView* view_;
  platform::PageHandlers handlers_;
  GestureLookup gesture_for_;
  std::vector<std::weak_ptr<Job>> jobs_;
};

}  // namespace tavoru::gtk
