#pragma once

// Notices a page whose process has stopped answering (a script in it, or in
// any frame it holds, that never yields) and ends that process when the
// program says so. Two signs count: the engine's own word, which it only
// gives after it sent the page input, and a tiny script run every few
// seconds in the bridge's world, which a process that never yields never
// runs. Ending the process ends every page it holds; each page's watch then
// hears of it as of a crash (see ending_hung_process).

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/api.h"
#include "platform/gtk/support/gobject_ptr.h"

namespace tavoru::gtk {

class PageHangWatch {
 public:
  using SilenceHandler = std::function<platform::PageHangDecision(std::chrono::milliseconds silent_for)>;
  static constexpr std::chrono::seconds kCheckEvery{2};

  // Watches `view`, which outlives the watch.
  PageHangWatch(WebKitWebView* view, SilenceHandler on_silence);
  ~PageHangWatch();
  PageHangWatch(const PageHangWatch&) = delete;
  PageHangWatch& operator=(const PageHangWatch&) = delete;

 private:
  using Clock = std::chrono::steady_clock;

  void check();
  void send_probe();
  void heard_back();
  void end_process();

  static gboolean on_check(gpointer self);
  struct ProbeTicket;
  static void on_probe_answer(GObject* view, GAsyncResult* result, gpointer ticket);
  static void on_responsiveness(GObject*, GParamSpec*, gpointer self);

  // Cleared when the watch goes; probes still on their way hold it.
  std::shared_ptr<PageHangWatch*> self_ = std::make_shared<PageHangWatch*>(this);
  WebKitWebView* view_;
  SilenceHandler on_silence_;
  guint timer_ = 0;
  GObjectPtr<GCancellable> probe_;  // the probe on its way, if any
  std::optional<Clock::time_point> silent_since_;
};

// Whether the process being ended just now is a hung one that a watch ended:
// its pages are then gone as after a crash, not closed by the program.
bool ending_hung_process();

}  // namespace tavoru::gtk
