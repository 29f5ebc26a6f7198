#pragma once

// Asks the program before a view's page or one of its frames goes somewhere,
// shows a dialog, downloads, or is reloaded after its page process died.
// The rules are the program's; this only reports what the engine and the
// page script say and carries out the answer. Everything runs on the UI
// thread.
//
// The engine never names the document that started a navigation (its
// request headers hold no Referer), so a navigation of the window's page to
// a web address is let go unasked, and the program is asked once the new
// document names its sender (page_sender()), before the page is shown: a
// document of another origin than the page before it is kept out of sight
// until then, and one the program refuses is replaced by the page before it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/win32/system/com_ptr.h"
#include "platform/win32/webview2/script_dialog.h"
#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

struct DialogSetup {
  std::string secret;  // what the page script's dialog wrappers tag messages with
  platform::DialogTexts texts;
  DialogPresenter present;  // empty: the system's boxes
};

class PageWatch : public std::enable_shared_from_this<PageWatch> {
 public:
  // Watches `view`, shown in `window`, once attach() is called.
  // `conceal` keeps the view out of sight (true) or lets it show again.
  PageWatch(ComPtr<ICoreWebView2> view, HWND window, platform::PageHandlers handlers, DialogSetup dialogs,
            std::function<void(bool hidden)> conceal = {});

  void attach();
  // The top document at `source`, just created, names the document that
  // sent the window to it (its document.referrer; empty for none). Only the
  // first word of the document the held navigation made counts.
  void page_sender(const std::string& source, const std::string& referrer);
  // The top document at `source` is about to move through the history.
  void history_move_asked(const std::string& source);
  // A document at `source` (the top one or a frame's) clicked a download
  // link to `url`.
  void download_asked(const std::string& source, const std::string& url);
  // A script of the program's runs in the page (the engine takes what the
  // page does meanwhile for the user's), or has finished.
  void script_started() { ++scripts_running_; }
  void script_finished() {
    if (scripts_running_ > 0) --scripts_running_;
  }
  bool program_script_running() const { return scripts_running_ > 0; }
  // The top document's navigation `navigation_id` ended.
  void page_load_ended(std::uint64_t navigation_id, bool succeeded);
  // The program is about to load `url` (or reload the page).
  void expect_program_load(const std::string& url);
  // The program is about to show a document of its own in place of the page.
  void expect_program_document();
  // The same for a document that stands in for the page at `stands_for`
  // (one whose load failed, or one given up): a reload of it, its button's
  // or the user's, loads that page again where the program lets it.
  void expect_stand_in(const std::string& stands_for);
  // The top document's new content is loading, for navigation
  // `navigation_id`: the program's load is over.
  void page_committed(std::uint64_t navigation_id);

 private:
  struct DownloadJob;

  struct SeenNavigation {
    std::uint64_t id = 0;
    std::string url;
    std::string first_url;  // where the navigation began, before redirects
    platform::UserGesture gesture;
    bool by_program = false;
  };
  // A navigation of the page let go before the program was asked.
  struct HeldPage {
    platform::NavigationRequest request;
    std::uint64_t id = 0;
    bool committed = false;  // its document is loading
  };
  struct Word {
    std::string source;
    std::string url;
    std::chrono::steady_clock::time_point at;
  };

  void judge_held_page(const platform::Initiator& referrer);
  void replace_refused_page(const std::string& before);
  void show_again();
  platform::Initiator take_history_word();
  platform::Initiator take_download_word(const std::string& url);

  void decide_navigation(ICoreWebView2NavigationStartingEventArgs* args, platform::NavigationScope scope);
  // The stand-in shown is leaving (a reload: nothing else of its own
  // navigates): the page it stands in for is asked for in its place.
  void load_stood_in_page(ICoreWebView2NavigationStartingEventArgs* args, platform::UserGesture gesture);
  void decide_dialog(ICoreWebView2ScriptDialogOpeningEventArgs* args);
  void show_dialog(ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs> args, DialogContent content, bool prompt);
  void take_download(ICoreWebView2DownloadStartingEventArgs* args);
  void process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  // Cancels the downloads the program tied to the page now left.
  void end_page_downloads();
  // Whether `url` is the program's load, which it then no longer waits for.
  bool take_program_load(const std::string& url);
  // The latest navigation to `url` the engine asked about, if any.
  const SeenNavigation* seen_navigation(const std::string& url) const;
  void remember(SeenNavigation seen);

  ComPtr<ICoreWebView2> view_;
  HWND window_;
  platform::PageHandlers handlers_;
  DialogSetup dialogs_;
  // The program's load still to start: its address, or empty for a document
  // of its own.
  std::optional<std::string> program_load_;
  // The page the program's stand-in shown last stands in for.
  std::optional<std::string> stand_in_for_;
  // From the program's asking until the page commits (a leave prompt then is
  // the program's).
  bool program_navigating_ = false;
  std::deque<SeenNavigation> seen_;
  std::function<void(bool)> conceal_;
  std::optional<HeldPage> held_;
  bool concealed_ = false;
  // The program's own step back to the page before a refused one.
  bool program_back_ = false;
  // From a refusal until the page put back loads: the refused document
  // stays out of sight.
  bool replacing_ = false;
  std::uint64_t replacement_ = 0;  // the navigation that puts it back
  int scripts_running_ = 0;
  std::optional<Word> history_word_;
  std::deque<Word> download_words_;
  // When the page was last reloaded for not answering: the engine goes on
  // reporting the same stall every few seconds until a new page commits.
  std::optional<std::chrono::steady_clock::time_point> unresponsive_reload_;
  bool stall_given_up_ = false;  // the program gave the stalled page up
  std::vector<std::weak_ptr<DownloadJob>> downloads_;
};

}  // namespace tavoru::win32::webview2
