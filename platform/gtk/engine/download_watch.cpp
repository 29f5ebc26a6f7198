#include "platform/gtk/engine/download_watch.h"

#include <glib/gstdio.h>

#include <optional>
#include <utility>

#include "platform/gtk/engine/page_watch.h"
#include "platform/gtk/support/callback_guard.h"

namespace tavoru::gtk {

// One download, living as long as the engine's object.
struct DownloadWatch::Job {
  platform::PageHandlers handlers;
  platform::UserGesture gesture;
  platform::Initiator referrer;
  WebKitDownload* download = nullptr;  // until it ends
  std::string destination;             // once the program has named one
  bool ends_with_page = false;
  bool page_gone = false;  // the page that started it is no longer shown
  bool page_left = false;  // and that is why it was cancelled
  bool cancelling = false;
  bool failed = false;

  void cancel() {
    if (!download || cancelling) return;
    cancelling = true;
    webkit_download_cancel(download);
  }
};

namespace {

using Job = DownloadWatch::Job;

// What the engine's object holds, for each of its signals to find the job.
struct JobHandle {
  std::shared_ptr<Job> job;
};

Job& job_of(gpointer data) { return *static_cast<JobHandle*>(data)->job; }

std::string request_uri(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

std::optional<std::uint64_t> announced_length(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 length = response ? webkit_uri_response_get_content_length(response) : 0;
  return length > 0 ? std::optional<std::uint64_t>(length) : std::nullopt;
}

// The engine writes into this file beside the destination and renames it at
// the end; a download cut short must not leave it behind.
void remove_partial_file(const std::string& destination) {
  const std::string partial = destination + ".wkdownload";
  if (g_file_test(partial.c_str(), G_FILE_TEST_IS_REGULAR)) g_unlink(partial.c_str());
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  guard_callback("download destination", [&] {
    Job& job = job_of(data);
    std::optional<platform::DownloadPlan> plan;
    if (job.handlers.on_download) {
      platform::DownloadRequest request;
      request.url = request_uri(download);
      request.suggested_name = suggested ? suggested : "";
      request.gesture = job.gesture;
      request.referrer = job.referrer;
      request.cancel = [weak = std::weak_ptr<Job>(static_cast<JobHandle*>(data)->job)] {
        if (const auto alive = weak.lock()) alive->cancel();
      };
      plan = job.handlers.on_download(request);
    }
    if (!plan) {
      job.failed = true;
      job.handlers = {};  // refused: nothing to report
      job.cancel();
      return;
    }
    job.destination = plan->destination.string();
    job.ends_with_page = plan->ends_with_page;
    // The program has created the file empty to hold the name; the engine
    // fills it. (With overwriting refused, it would fail and delete it.)
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, plan->destination.c_str());
    if (job.ends_with_page && job.page_gone) {
      job.page_left = true;
      job.cancel();
    }
  });
  return TRUE;
}

void on_received_data(WebKitDownload* download, guint64, gpointer data) {
  guard_callback("download progress", [&] {
    Job& job = job_of(data);
    if (job.cancelling || job.destination.empty() || !job.handlers.on_download_progress) return;
    const platform::DownloadProgress progress{job.destination, webkit_download_get_received_data_length(download),
                                              announced_length(download)};
    if (job.handlers.on_download_progress(progress) == platform::DownloadProgressDecision::Cancel) job.cancel();
  });
}

void on_download_failed(WebKitDownload*, GError*, gpointer data) { job_of(data).failed = true; }

void on_download_finished(WebKitDownload*, gpointer data) {
  guard_callback("download finished", [&] {
    Job& job = job_of(data);
    job.download = nullptr;
    if (job.destination.empty()) return;
    if (job.failed) remove_partial_file(job.destination);
    if (job.handlers.on_download_finished) {
      job.handlers.on_download_finished({job.destination, !job.failed, job.page_left});
    }
  });
}

}  // namespace

DownloadWatch::DownloadWatch(WebKitWebView* view, platform::PageHandlers handlers, GestureLookup gesture_for)
    : view_(view), handlers_(std::move(handlers)), gesture_for_(std::move(gesture_for)) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

DownloadWatch::~DownloadWatch() {
  g_signal_handlers_disconnect_by_data(view_, this);
  // The window goes, and its page with it.
  page_left();
}

void DownloadWatch::take(WebKitDownload* download) {
  auto job = std::make_shared<Job>();
  job->handlers = handlers_;
  job->download = download;
  job->gesture = gesture_for_ ? gesture_for_(request_uri(download)) : std::nullopt;
  job->referrer = referrer_of(webkit_download_get_request(download));
  std::erase_if(jobs_, [](const std::weak_ptr<Job>& known) { return known.expired(); });
  jobs_.push_back(job);
  auto* handle = new JobHandle{std::move(job)};
  g_object_set_data_full(G_OBJECT(download), "tavoru-download", handle,
                         [](gpointer data) { delete static_cast<JobHandle*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), handle);
  g_signal_connect(download, "received-data", G_CALLBACK(on_received_data), handle);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), handle);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), handle);
}

void DownloadWatch::page_left() {
  // Cancelling may end a download at once and let go of its job.
  const auto jobs = jobs_;
  for (const auto& known : jobs) {
    const auto job = known.lock();
    if (!job || job->page_gone) continue;
    job->page_gone = true;
    if (!job->ends_with_page) continue;
    job->page_left = true;
    job->cancel();
  }
}

void DownloadWatch::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  guard_callback("page left", [&] { static_cast<DownloadWatch*>(self)->page_left(); });
}

}  // namespace tavoru::gtk
