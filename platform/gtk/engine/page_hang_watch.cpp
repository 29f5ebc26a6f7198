#include "platform/gtk/engine/page_hang_watch.h"

#include <memory>
#include <utility>

#include "platform/gtk/engine/child_processes_cpu.h"
#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {
namespace {

// The engine ends a process and tells each of its pages before it returns.
bool ending_hung = false;

}  // namespace

// Rides with a probe: the answer may come after the watch is gone, or after
// a later probe replaced this one.
struct PageHangWatch::ProbeTicket {
  std::shared_ptr<PageHangWatch*> watch;
  GCancellable* probe;
};

bool ending_hung_process() { return ending_hung; }

PageHangWatch::PageHangWatch(WebKitWebView* view, SilenceHandler on_silence)
    : view_(view), on_silence_(std::move(on_silence)) {
  schedule();
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), this);
  g_signal_connect(view_, "map", G_CALLBACK(on_mapped), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_gone), this);
}

PageHangWatch::~PageHangWatch() {
  *self_ = nullptr;
  g_source_remove(timer_);
  g_signal_handlers_disconnect_by_data(view_, this);
  // Its answer, whenever it comes, finds the watch gone.
  if (probe_) g_cancellable_cancel(probe_.get());
}

void PageHangWatch::page_answered() {
  // A silence already being judged is the probe's to end.
  if (silent_since_ || probe_) return;
  last_answer_ = Clock::now();
  schedule(Restart::Always);
}

void PageHangWatch::schedule(Restart restart) {
  const auto period = silent_since_ || watch_closely_               ? kCheckEvery
                      : gtk_widget_get_mapped(GTK_WIDGET(view_)) ? kProbeShownEvery
                                                                   : kProbeHiddenEvery;
  if (timer_ && period == period_ && restart == Restart::IfPeriodChanged) return;
  if (timer_) g_source_remove(timer_);
  period_ = period;
  timer_ = g_timeout_add_seconds(static_cast<guint>(period.count()), on_check, this);
}

void PageHangWatch::check() {
  if (silent_since_ && (probe_ || !webkit_web_view_get_is_web_process_responsive(view_))) {
    if (!judge(Clock::now() - *silent_since_)) return;
  }
  if (probe_) return;
  // A page the engine took for unresponsive, or one watched closely, is
  // probed whatever its CPU.
  if (silent_since_ || watch_closely_ ||
      gate_.probe_now(Clock::now(), child_processes_main_thread_cpu(), last_answer_)) {
    send_probe();
  }
}

void PageHangWatch::send_probe() {
  probe_.reset(g_cancellable_new());
  probe_sent_ = Clock::now();
  if (!silent_since_) silent_since_ = probe_sent_;
  auto* ticket = new ProbeTicket{self_, probe_.get()};
  webkit_web_view_can_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY, probe_.get(), on_probe_answer, ticket);
}

void PageHangWatch::heard_back() {
  probe_.reset();
  const auto now = Clock::now();
  last_answer_ = now;
  answers_.push_back({probe_sent_, now - probe_sent_});
  while (now - answers_.front().sent > platform::kPageAnswersKept) answers_.pop_front();
  if (webkit_web_view_get_is_web_process_responsive(view_)) silent_since_.reset();
  if (!judge(silent_since_ ? std::optional(now - *silent_since_) : std::nullopt)) return;
  schedule();
}

bool PageHangWatch::judge(std::optional<Clock::duration> silent_for) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const auto now = Clock::now();
  platform::PageAnswers answers;
  if (silent_for) answers.silent_for = duration_cast<milliseconds>(*silent_for);
  for (const auto& answer : answers_) {
    answers.answered.push_back({duration_cast<milliseconds>(now - answer.sent), duration_cast<milliseconds>(answer.took)});
  }
  const auto decision = on_silence_(answers);
  if (decision == platform::PageHangDecision::EndProcess) {
    end_process();
    return false;
  }
  watch_closely_ = decision == platform::PageHangDecision::WatchClosely;
  return true;
}

void PageHangWatch::forget_answers() {
  if (probe_) g_cancellable_cancel(probe_.get());
  probe_.reset();
  silent_since_.reset();
  answers_.clear();
  watch_closely_ = false;
}

void PageHangWatch::end_process() {
  forget_answers();
  ending_hung = true;
  webkit_web_view_terminate_web_process(view_);
  ending_hung = false;
}

gboolean PageHangWatch::on_check(gpointer self) {
  auto& watch = *static_cast<PageHangWatch*>(self);
  // Ending a process may take the watch with its page.
  const std::shared_ptr<PageHangWatch*> alive = watch.self_;
  const guint timer = watch.timer_;
  guard_callback("page hang check", [&] {
    watch.check();
    if (*alive) watch.schedule();
  });
  if (!*alive) return G_SOURCE_REMOVE;
  return watch.timer_ == timer ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void PageHangWatch::on_probe_answer(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ProbeTicket> ticket(static_cast<ProbeTicket*>(data));
  GError* error = nullptr;
  webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  PageHangWatch* watch = *ticket->watch;
  // Any other answer, an error included (the document went meanwhile), came
  // from a process that runs.
  if (cancelled || !watch || watch->probe_.get() != ticket->probe) return;
  guard_callback("page hang probe", [&] { watch->heard_back(); });
}

void PageHangWatch::on_mapped(GtkWidget*, gpointer self) {
  guard_callback("page hang watch: view shown", [&] { static_cast<PageHangWatch*>(self)->schedule(); });
}

void PageHangWatch::on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  // The page's next process starts with a clean record.
  guard_callback("page hang watch: process gone", [&] {
    auto& watch = *static_cast<PageHangWatch*>(self);
    watch.forget_answers();
    watch.schedule();
  });
}

void PageHangWatch::on_responsiveness(GObject*, GParamSpec*, gpointer self) {
  guard_callback("page responsiveness", [&] {
    auto& watch = *static_cast<PageHangWatch*>(self);
    if (!webkit_web_view_get_is_web_process_responsive(watch.view_)) {
      if (!watch.silent_since_) watch.silent_since_ = Clock::now();
    } else if (!watch.probe_) {
      watch.silent_since_.reset();
    }
    watch.schedule();
  });
}

}  // namespace tavoru::gtk
