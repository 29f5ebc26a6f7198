#include "platform/win32/webview2/page_watch.h"

#include <filesystem>
#include <utility>

#include "base/url.h"
#include "platform/page/dialog_tag.h"
#include "platform/win32/system/timers.h"
#include "platform/win32/webview2/callback.h"
#include "platform/win32/webview2/co_task_string.h"
#include "platform/win32/webview2/page_message.h"
#include "platform/win32/webview2/user_gesture.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/system/window_text.h"

namespace tavoru::win32::webview2 {
namespace {

// Navigations the engine asked about lately, to find the gesture behind a
// download that follows one.
constexpr std::size_t kSeenNavigations = 32;

// How long a reload of a stalled page has to bring a new page before the
// engine's further reports of the stall count again.
constexpr std::chrono::seconds kStallGrace{20};

std::string normalized(const std::string& url) {
  const auto parsed = base::parse_url(url);
  return parsed ? parsed->href() : url;
}

template <class Getter>
std::string string_of(Getter get) {
  return to_utf8(co_task_string_from(get));
}

// The Referer the engine put on the navigation's request: the address, or
// only the origin, of the document that started it. (The headers are the
// engine's; a page cannot set this one.)
platform::Initiator referrer_of(ICoreWebView2NavigationStartingEventArgs* args) {
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  if (FAILED(args->get_RequestHeaders(headers.put())) || !headers) return {};
  BOOL present = FALSE;
  if (FAILED(headers->Contains(L"Referer", &present)) || !present) return {};
  return string_of([&](LPWSTR* value) { return headers->GetHeader(L"Referer", value); });
}

platform::DialogKind kind_of(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM: return platform::DialogKind::Confirm;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT: return platform::DialogKind::Prompt;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD: return platform::DialogKind::LeavePage;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT: break;
  }
  return platform::DialogKind::Alert;
}

// A handler that passes each event's arguments to `act` while the watch
// lives; the engine may still raise one after the window is gone.
template <class Handler, class Act>
ComPtr<Handler> forwarding(std::weak_ptr<PageWatch> watch, Act act) {
  return make_handler<Handler>([watch = std::move(watch), act](ICoreWebView2*, auto* args) {
    if (const auto alive = watch.lock(); alive && args) act(*alive, args);
    return S_OK;
  });
}

}  // namespace

// One download, as long as the engine reports on it.
struct PageWatch::DownloadJob {
  std::function<void(const platform::DownloadOutcome&)> finished;
  std::filesystem::path destination;
  ComPtr<ICoreWebView2DownloadOperation> operation;
  bool ends_with_page = false;
  bool page_left = false;
  bool cancelling = false;
  bool reported = false;

  void cancel() {
    if (reported || cancelling || !operation) return;
    cancelling = true;
    operation->Cancel();
  }
};

PageWatch::PageWatch(ComPtr<ICoreWebView2> view, HWND window, platform::PageHandlers handlers, DialogSetup dialogs)
    : view_(std::move(view)), window_(window), handlers_(std::move(handlers)), dialogs_(std::move(dialogs)) {}

void PageWatch::attach() {
  std::weak_ptr<PageWatch> weak = weak_from_this();
  EventRegistrationToken token{};
  if (handlers_.on_navigation) {
    const auto deciding = [weak](platform::NavigationScope scope) {
      return forwarding<ICoreWebView2NavigationStartingEventHandler>(
          weak, [scope](PageWatch& watch, auto* args) { watch.decide_navigation(args, scope); });
    };
    view_->add_NavigationStarting(deciding(platform::NavigationScope::Page).get(), &token);
    view_->add_FrameNavigationStarting(deciding(platform::NavigationScope::AnyFrame).get(), &token);
  }
  if (handlers_.on_dialog) {
    view_->add_ScriptDialogOpening(forwarding<ICoreWebView2ScriptDialogOpeningEventHandler>(
                                       weak, [](PageWatch& watch, auto* args) { watch.decide_dialog(args); })
                                       .get(),
                                   &token);
  }
  if (handlers_.on_download) {
    if (const auto view4 = view_.as<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
      view4->add_DownloadStarting(forwarding<ICoreWebView2DownloadStartingEventHandler>(
                                      weak, [](PageWatch& watch, auto* args) { watch.take_download(args); })
                                      .get(),
                                  &token);
    }
  }
  if (handlers_.on_page_gone) {
    view_->add_ProcessFailed(forwarding<ICoreWebView2ProcessFailedEventHandler>(
                                 weak, [](PageWatch& watch, auto* args) { watch.process_failed(args); })
                                 .get(),
                             &token);
  }
}

void PageWatch::expect_program_load(const std::string& url) {
  program_load_ = normalized(url);
  program_navigating_ = true;
}

void PageWatch::expect_program_document() {
  program_load_ = std::string();
  program_navigating_ = true;
}

bool PageWatch::take_program_load(const std::string& url) {
  if (!program_load_) return false;
  // A document of the program's own is shown from a string, which the engine
  // names with a data: or about: address.
  const bool matches = program_load_->empty() ? url.starts_with("data:") || url.starts_with("about:")
                                              : normalized(url) == *program_load_;
  if (matches) program_load_.reset();
  return matches;
}

void PageWatch::remember(SeenNavigation seen) {
  seen_.push_back(std::move(seen));
  if (seen_.size() > kSeenNavigations) seen_.pop_front();
}

const PageWatch::SeenNavigation* PageWatch::seen_navigation(const std::string& url) const {
  for (auto seen = seen_.rbegin(); seen != seen_.rend(); ++seen) {
    if (seen->url == url) return &*seen;
  }
  return nullptr;
}

void PageWatch::decide_navigation(ICoreWebView2NavigationStartingEventArgs* args, platform::NavigationScope scope) {
  SeenNavigation seen;
  seen.url = string_of([&](LPWSTR* value) { return args->get_Uri(value); });
  BOOL user = FALSE;
  BOOL redirected = FALSE;
  if (FAILED(args->get_IsUserInitiated(&user))) user = FALSE;
  if (FAILED(args->get_IsRedirected(&redirected))) redirected = FALSE;
  if (FAILED(args->get_NavigationId(&seen.id))) seen.id = 0;
  seen.gesture = gesture_if(user != FALSE);
  seen.referrer = referrer_of(args);
  const SeenNavigation* started = nullptr;
  if (redirected) {
    for (auto earlier = seen_.rbegin(); earlier != seen_.rend() && !started; ++earlier) {
      if (earlier->id == seen.id) started = &*earlier;
    }
  }
  if (started) {
    // A redirect carries on the navigation it came from.
    if (!seen.gesture) seen.gesture = started->gesture;
    if (seen.referrer.empty()) seen.referrer = started->referrer;
    seen.by_program = started->by_program;
  } else {
    seen.by_program = scope == platform::NavigationScope::Page && take_program_load(seen.url);
  }
  platform::NavigationRequest asked;
  asked.url = seen.url;
  asked.gesture = seen.gesture;
  asked.by_program = seen.by_program;
  asked.local_content = seen.url.starts_with(kLocalRoot);
  asked.scope = scope;
  asked.referrer = seen.referrer;
  // Still the page the window shows: the engine names the new one only once
  // it is on its way.
  asked.shown_page = string_of([&](LPWSTR* value) { return view_->get_Source(value); });
  remember(std::move(seen));
  // A cancelled navigation leaves the page as it was.
  if (handlers_.on_navigation(asked) == platform::NavigationDecision::Refuse) args->put_Cancel(TRUE);
}

void PageWatch::decide_dialog(ICoreWebView2ScriptDialogOpeningEventArgs* args) {
  COREWEBVIEW2_SCRIPT_DIALOG_KIND engine_kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
  if (FAILED(args->get_Kind(&engine_kind))) return;
  std::string message = string_of([&](LPWSTR* value) { return args->get_Message(value); });
  platform::DialogRequest request;
  request.kind = kind_of(engine_kind);
  request.window_visible = IsWindowVisible(window_) != FALSE;
  if (request.kind == platform::DialogKind::LeavePage) {
    request.program_navigation = program_navigating_;
  } else if (const auto tag = page::read_dialog_tag(message, dialogs_.secret)) {
    request.kind = tag->kind;
    request.frame_origin = tag->origin;
    message = tag->message;
  }
  const bool show = handlers_.on_dialog(request) == platform::DialogDecision::Show;
  switch (request.kind) {
    case platform::DialogKind::Print:
      // The page's print() asked first and prints only after a yes here.
      if (show) args->Accept();
      return;
    case platform::DialogKind::LeavePage:
      // Dismissing a leave prompt lets the page go.
      if (!show) {
        args->Accept();
        return;
      }
      break;
    default:
      if (!show) return;  // no for a question, nothing typed
      break;
  }
  DialogContent content;
  content.title = window_text(window_);
  content.accept = to_wide(dialogs_.texts.accept);
  content.cancel = to_wide(dialogs_.texts.cancel);
  switch (request.kind) {
    case platform::DialogKind::Alert: content.style = DialogStyle::Message; break;
    case platform::DialogKind::Prompt: content.style = DialogStyle::Prompt; break;
    default: content.style = DialogStyle::Question; break;
  }
  content.text = to_wide(request.kind == platform::DialogKind::LeavePage ? dialogs_.texts.leave_page_question : message);
  if (request.kind == platform::DialogKind::Prompt) {
    content.default_text = to_wide(string_of([&](LPWSTR* value) { return args->get_DefaultText(value); }));
  }
  show_dialog(ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs>(args), std::move(content),
              request.kind == platform::DialogKind::Prompt);
}

// The page waits on the deferral while the box is up; the box comes up
// after the engine's event has returned, not inside it.
void PageWatch::show_dialog(ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs> args, DialogContent content, bool prompt) {
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(deferral.put()))) deferral.reset();
  std::weak_ptr<PageWatch> weak = weak_from_this();
  run_later(std::chrono::milliseconds(0), [weak, args, deferral, content = std::move(content), prompt] {
    const auto alive = weak.lock();
    if (alive) {
      const auto& present = alive->dialogs_.present ? alive->dialogs_.present : DialogPresenter(present_dialog);
      if (const auto answer = present(alive->window_, content)) {
        if (prompt) args->put_ResultText(answer->c_str());
        args->Accept();
      }
    }
    if (deferral) deferral->Complete();
  });
}

void PageWatch::take_download(ICoreWebView2DownloadStartingEventArgs* args) {
  ComPtr<ICoreWebView2DownloadOperation> operation;
  if (FAILED(args->get_DownloadOperation(operation.put())) || !operation) {
    args->put_Cancel(TRUE);
    return;
  }
  platform::DownloadRequest request;
  request.url = string_of([&](LPWSTR* value) { return operation->get_Uri(value); });
  // The engine's own choice of path ends in the name the server or the page gave.
  const std::filesystem::path engine_path =
      co_task_string_from([&](LPWSTR* value) { return args->get_ResultFilePath(value); });
  request.suggested_name = to_utf8(engine_path.filename().wstring());
  // The engine names neither gesture nor initiator here: both come from the
  // navigation that turned into the download.
  if (const SeenNavigation* seen = seen_navigation(request.url)) {
    request.gesture = seen->gesture;
    request.referrer = seen->referrer;
  }
  auto job = std::make_shared<DownloadJob>();
  request.cancel = [weak = std::weak_ptr<DownloadJob>(job)] {
    if (const auto alive = weak.lock()) alive->cancel();
  };
  const auto plan = handlers_.on_download(request);
  if (!plan) {
    args->put_Cancel(TRUE);
    return;
  }
  // The program has created the file empty to hold the name; the engine
  // writes over it.
  args->put_ResultFilePath(plan->destination.wstring().c_str());
  args->put_Handled(TRUE);
  job->finished = handlers_.on_download_finished;
  job->destination = plan->destination;
  job->operation = operation;
  job->ends_with_page = plan->ends_with_page;
  std::erase_if(downloads_, [](const std::weak_ptr<DownloadJob>& known) { return known.expired(); });
  downloads_.push_back(job);
  EventRegistrationToken token{};
  if (const auto& progress = handlers_.on_download_progress) {
    operation->add_BytesReceivedChanged(
        make_handler<ICoreWebView2BytesReceivedChangedEventHandler>(
            [job, progress](ICoreWebView2DownloadOperation* sender, IUnknown*) {
              INT64 received = 0;
              INT64 total = 0;
              if (!sender || job->cancelling || FAILED(sender->get_BytesReceived(&received))) return S_OK;
              if (FAILED(sender->get_TotalBytesToReceive(&total))) total = 0;
              const platform::DownloadProgress report{
                  job->destination, static_cast<std::uint64_t>(received > 0 ? received : 0),
                  total > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total)) : std::nullopt};
              if (progress(report) == platform::DownloadProgressDecision::Cancel) job->cancel();
              return S_OK;
            })
            .get(),
        &token);
  }
  operation->add_StateChanged(
      make_handler<ICoreWebView2StateChangedEventHandler>([job](ICoreWebView2DownloadOperation* sender, IUnknown*) {
        COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
        if (!sender || FAILED(sender->get_State(&state)) || state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) {
          return S_OK;
        }
        if (job->reported) return S_OK;
        job->reported = true;
        // The operation's handlers hold the job: let go of the operation.
        const auto operation = std::move(job->operation);
        if (job->finished) {
          job->finished({job->destination, state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED, job->page_left});
        }
        return S_OK;
      }).get(),
      &token);
}

void PageWatch::end_page_downloads() {
  // Cancelling may end a download at once and let go of its job.
  const auto downloads = downloads_;
  for (const auto& known : downloads) {
    const auto job = known.lock();
    if (!job || !job->ends_with_page) continue;
    job->page_left = true;
    job->cancel();
  }
}

void PageWatch::process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
  if (FAILED(args->get_ProcessFailedKind(&kind))) return;
  // Only the process of the window's own page takes the page with it, by
  // ending or by no longer answering; a frame's or a helper's leaves it in
  // place (the browser process's end is the host's to mend).
  const bool stalled = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
  if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED && !stalled) return;
  const auto now = std::chrono::steady_clock::now();
  if (stalled && (stall_given_up_ || (unresponsive_reload_ && now - *unresponsive_reload_ < kStallGrace))) return;
  if (handlers_.on_page_gone() != platform::PageGoneDecision::Reload) {
    stall_given_up_ = stalled;  // told once, not at every report
    return;
  }
  if (stalled) unresponsive_reload_ = now;
  expect_program_load(string_of([&](LPWSTR* value) { return view_->get_Source(value); }));
  view_->Reload();
}

}  // namespace tavoru::win32::webview2
