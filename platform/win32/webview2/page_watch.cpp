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

// A word of the page script's counts for what the engine does right after:
// an old one is nobody's. A download starts only once the server answered.
constexpr std::chrono::seconds kHistoryWordFresh{2};
constexpr std::chrono::seconds kDownloadWordFresh{30};
constexpr std::size_t kDownloadWords = 16;

std::optional<std::string> origin_of(const std::string& address) {
  const auto parsed = base::parse_url(address);
  if (!parsed) return std::nullopt;
  return parsed->origin();
}

// A document at a web address, whose sender it can name itself.
bool names_its_sender(const std::string& url) {
  const auto parsed = base::parse_url(url);
  return parsed && (parsed->scheme == "https" || parsed->scheme == "http");
}

// A document of the program's own, shown from a string: the engine names it
// with a data: or about: address (the reference gives such a page the origin
// about:blank).
bool is_string_document(const std::string& url) { return url.starts_with("data:") || url.starts_with("about:"); }

COREWEBVIEW2_NAVIGATION_KIND kind_of(ICoreWebView2NavigationStartingEventArgs* args) {
  COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
  const auto args3 = ComPtr<ICoreWebView2NavigationStartingEventArgs>(args).as<ICoreWebView2NavigationStartingEventArgs3>(
      IID_ICoreWebView2NavigationStartingEventArgs3);
  if (!args3 || FAILED(args3->get_NavigationKind(&kind))) kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
  return kind;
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

PageWatch::PageWatch(ComPtr<ICoreWebView2> view, HWND window, platform::PageHandlers handlers, DialogSetup dialogs,
                     std::function<void(bool hidden)> conceal)
    : view_(std::move(view)),
      window_(window),
      handlers_(std::move(handlers)),
      dialogs_(std::move(dialogs)),
      conceal_(std::move(conceal)) {}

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

void PageWatch::expect_stand_in(const std::string& stands_for) {
  expect_program_document();
  // Shown again over itself (its page process went too), it still stands in
  // for the same page.
  if (!is_string_document(stands_for)) stand_in_for_ = stands_for;
}

bool PageWatch::take_program_load(const std::string& url) {
  if (!program_load_) return false;
  const bool matches = program_load_->empty() ? is_string_document(url) : normalized(url) == *program_load_;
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
  seen.first_url = seen.url;
  BOOL user = FALSE;
  BOOL redirected = FALSE;
  if (FAILED(args->get_IsUserInitiated(&user))) user = FALSE;
  if (FAILED(args->get_IsRedirected(&redirected))) redirected = FALSE;
  if (FAILED(args->get_NavigationId(&seen.id))) seen.id = 0;
  // While a script of the program's runs, whatever the page does reads as
  // the user's.
  seen.gesture = gesture_if(user != FALSE && scripts_running_ == 0);
  const SeenNavigation* started = nullptr;
  if (redirected) {
    for (auto earlier = seen_.rbegin(); earlier != seen_.rend() && !started; ++earlier) {
      if (earlier->id == seen.id) started = &*earlier;
    }
  }
  const bool page = scope == platform::NavigationScope::Page;
  const bool history = page && kind_of(args) == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD;
  if (started) {
    // A redirect carries on the navigation it came from.
    if (!seen.gesture) seen.gesture = started->gesture;
    seen.first_url = started->first_url;
    seen.by_program = started->by_program;
  } else if (history && program_back_) {
    program_back_ = false;
    seen.by_program = true;
  } else {
    if (page) program_back_ = false;  // the step back was overtaken
    seen.by_program = page && take_program_load(seen.url);
  }
  // Still the page the window shows: the engine names the new one only once
  // it is on its way.
  const std::string shown = string_of([&](LPWSTR* value) { return view_->get_Source(value); });
  if (page && !started && !seen.by_program && stand_in_for_ && is_string_document(shown)) {
    load_stood_in_page(args, seen.gesture);
    return;
  }
  platform::NavigationRequest asked;
  asked.url = seen.url;
  asked.first_url = seen.first_url;
  asked.gesture = seen.gesture;
  asked.by_program = seen.by_program;
  asked.local_content = seen.url.starts_with(kLocalRoot);
  asked.scope = scope;
  asked.shown_page = shown;
  if (history && !seen.by_program) {
    asked.history_move = true;
    asked.referrer = take_history_word();
  }
  if (replacing_ && seen.by_program && !started) replacement_ = seen.id;
  if (page && seen.by_program && is_string_document(seen.url)) {
    // The program's own document is no page for its rules: asked, it would
    // read as the program bringing the page back.
    remember(std::move(seen));
    return;
  }
  const bool hold = page && !asked.by_program && !asked.history_move && !asked.local_content && names_its_sender(seen.url);
  remember(std::move(seen));
  if (hold) {
    // The new document names its sender before it is shown; the program is
    // asked then.
    held_ = HeldPage{std::move(asked), seen_.back().id, false};
    return;
  }
  // A cancelled navigation leaves the page as it was.
  if (handlers_.on_navigation(asked) == platform::NavigationDecision::Refuse) args->put_Cancel(TRUE);
}

void PageWatch::load_stood_in_page(ICoreWebView2NavigationStartingEventArgs* args, platform::UserGesture gesture) {
  // Reloaded, the engine would show the stand-in's address (about:blank)
  // with nothing in it.
  args->put_Cancel(TRUE);
  platform::NavigationRequest asked;
  asked.url = *stand_in_for_;
  asked.first_url = *stand_in_for_;
  asked.gesture = gesture;
  asked.scope = platform::NavigationScope::Page;
  asked.shown_page = *stand_in_for_;
  if (handlers_.on_navigation(asked) == platform::NavigationDecision::Refuse) return;
  expect_program_load(*stand_in_for_);
  view_->Navigate(to_wide(*stand_in_for_).c_str());
}

void PageWatch::page_committed(std::uint64_t navigation_id) {
  program_load_.reset();
  program_navigating_ = false;
  unresponsive_reload_.reset();
  stall_given_up_ = false;
  program_back_ = false;
  history_word_.reset();  // the document that said it would move is gone
  end_page_downloads();
  if (held_ && held_->id != navigation_id) held_.reset();  // another navigation made this document
  if (!held_) return;
  held_->committed = true;
  if (origin_of(held_->request.url) != origin_of(held_->request.shown_page) && conceal_) {
    conceal_(true);
    concealed_ = true;
  }
}

void PageWatch::page_sender(const std::string& source, const std::string& referrer) {
  // A word still on its way from the document before is not this one's.
  if (held_ && held_->committed && normalized(source) == normalized(held_->request.url)) judge_held_page(referrer);
}

void PageWatch::page_load_ended(std::uint64_t navigation_id, bool succeeded) {
  // A document that never named its sender is judged as one nobody sent.
  if (held_ && held_->committed) judge_held_page({});
  if (held_ && !succeeded) held_.reset();
  if (replacing_ && replacement_ == navigation_id) replacing_ = false;
  if (!held_ && !replacing_) show_again();
}

void PageWatch::judge_held_page(const platform::Initiator& referrer) {
  HeldPage held = std::move(*held_);
  held_.reset();
  held.request.referrer = referrer;
  if (handlers_.on_navigation(held.request) == platform::NavigationDecision::Refuse) {
    replace_refused_page(held.request.shown_page);
    return;
  }
  show_again();
}

// Back to the page before, as the engine kept it, where it can; otherwise
// that page's address anew (or nothing, before the window's first page).
void PageWatch::replace_refused_page(const std::string& before) {
  if (conceal_ && !concealed_) {
    conceal_(true);
    concealed_ = true;
  }
  replacing_ = true;
  BOOL can_go_back = FALSE;
  if (SUCCEEDED(view_->get_CanGoBack(&can_go_back)) && can_go_back) {
    // Known as the program's by its kind, or by its address where the
    // engine tells no kind.
    program_back_ = true;
    if (names_its_sender(before)) expect_program_load(before);
    if (SUCCEEDED(view_->GoBack())) return;
    program_back_ = false;
  }
  if (!names_its_sender(before)) {
    expect_program_document();
    view_->NavigateToString(L"");
    return;
  }
  expect_program_load(before);
  view_->Navigate(to_wide(before).c_str());
}

void PageWatch::show_again() {
  if (!concealed_) return;
  concealed_ = false;
  if (conceal_) conceal_(false);
}

void PageWatch::history_move_asked(const std::string& source) {
  history_word_ = Word{source, {}, std::chrono::steady_clock::now()};
}

platform::Initiator PageWatch::take_history_word() {
  auto word = std::exchange(history_word_, std::nullopt);
  if (!word || std::chrono::steady_clock::now() - word->at > kHistoryWordFresh) return {};
  return word->source;
}

void PageWatch::download_asked(const std::string& source, const std::string& url) {
  download_words_.push_back(Word{source, normalized(url), std::chrono::steady_clock::now()});
  if (download_words_.size() > kDownloadWords) download_words_.pop_front();
}

platform::Initiator PageWatch::take_download_word(const std::string& url) {
  const auto now = std::chrono::steady_clock::now();
  const std::string wanted = normalized(url);
  for (auto word = download_words_.rbegin(); word != download_words_.rend(); ++word) {
    if (word->url != wanted || now - word->at > kDownloadWordFresh) continue;
    std::string source = word->source;
    download_words_.erase(std::next(word).base());
    return source;
  }
  return {};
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
  // The engine names neither gesture nor initiator here: the gesture comes
  // from the navigation that turned into the download, the initiator from
  // the document whose download link was clicked (a link's download starts
  // no navigation). A blob names its own origin.
  if (const SeenNavigation* seen = seen_navigation(request.url)) request.gesture = seen->gesture;
  request.referrer = take_download_word(request.url);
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
