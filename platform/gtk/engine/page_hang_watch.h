#pragma once

// Notices a page whose process has stopped answering (a script in it, or in
// any frame it holds, that never yields) and ends that process when the
// program says so. Two signs count: the engine's own word, which it only
// gives after it sent the page input, and a probe the page's own thread
// answers, which a process that never yields never does. The probe asks
// whether the page could copy, which the page's thread answers from what it
// holds, without running a script.
//
// Each probe wakes the page's process and the UI process several times
// over, all day long, so a probe goes out only every few seconds while the
// view is on screen and less often while its window is hidden (a hidden
// page's hang is then noticed later), and only when the page processes'
// threads have been busy since the last look or the page has not been
// heard from for a long while (see ProbeGate); the silence of a probe on its
// way is judged at the short period. A page that has just answered something
// else from its own thread (a picture of itself, say) has shown that it
// runs: the next probe then waits a full period from that answer, so a page
// that keeps answering is not probed at all, and one that stops is probed as
// soon as it would have been.
//
// Each probe's answer is kept for a minute, and the program judges the page
// by them (PageAnswers): after each answer, and at each look while a probe
// is unanswered. A page it asks to be watched closely (one that answered
// late) is probed again shortly after each answer, whatever its CPU, so that
// a page that spins and yields for a moment now and then is judged on
// enough probes.
//
// Ending the process ends every page it holds; each page's watch then hears
// of it as of a crash (see ending_hung_process).

#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/api.h"
#include "platform/gtk/engine/probe_gate.h"
#include "platform/gtk/support/gobject_ptr.h"

namespace tavoru::gtk {

class PageHangWatch {
 public:
  using SilenceHandler = std::function<platform::PageHangDecision(const platform::PageAnswers&)>;
  static constexpr std::chrono::seconds kCheckEvery{2};  // while not heard from, or watched closely
  static constexpr std::chrono::seconds kProbeShownEvery{6};
  static constexpr std::chrono::seconds kProbeHiddenEvery{20};

  // Watches `view`, which outlives the watch.
  PageHangWatch(WebKitWebView* view, SilenceHandler on_silence);
  ~PageHangWatch();
  PageHangWatch(const PageHangWatch&) = delete;
  PageHangWatch& operator=(const PageHangWatch&) = delete;

  // The page's own thread answered a request of the UI process just now.
  void page_answered();

 private:
  using Clock = std::chrono::steady_clock;

  void check();
  enum class Restart { IfPeriodChanged, Always };
  // The next check, at the period that fits: soon while the page is silent,
  // later while it answers, by whether the view is on screen. The timer
  // that runs is kept unless its period changes or `Always` starts it anew.
  void schedule(Restart restart = Restart::IfPeriodChanged);
  void send_probe();
  void heard_back();
  // Asks the program; false once the process was ended.
  bool judge(std::optional<Clock::duration> silent_for);
  void end_process();
  void forget_answers();

  static gboolean on_check(gpointer self);
  struct ProbeTicket;
  static void on_probe_answer(GObject* view, GAsyncResult* result, gpointer ticket);
  static void on_responsiveness(GObject*, GParamSpec*, gpointer self);
  static void on_mapped(GtkWidget*, gpointer self);
  static void on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  // Cleared when the watch goes; probes still on their way hold it.
  std::shared_ptr<PageHangWatch*> self_ = std::make_shared<PageHangWatch*>(this);
  WebKitWebView* view_;
  SilenceHandler on_silence_;
  guint timer_ = 0;
  std::chrono::seconds period_{0};  // of the timer that runs
  GObjectPtr<GCancellable> probe_;  // the probe on its way, if any
  std::optional<Clock::time_point> silent_since_;
  Clock::time_point probe_sent_{};  // of the probe on its way
  Clock::time_point last_answer_ = Clock::now();
  struct Answer {
    Clock::time_point sent;
    Clock::duration took;
  };
  std::deque<Answer> answers_;  // of the last platform::kPageAnswersKept
  bool watch_closely_ = false;
  ProbeGate gate_;
};

// Whether the process being ended just now is a hung one that a watch ended:
// its pages are then gone as after a crash, not closed by the program.
bool ending_hung_process();

}  // namespace tavoru::gtk
