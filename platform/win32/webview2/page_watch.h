#pragma once

// Asks the program before a view's page or one of its frames goes somewhere,
// shows a dialog, downloads, or is reloaded after its page process died.
// The rules are the program's; this only reports what the engine says and
// carries out the answer. Everything runs on the UI thread.

#include <chrono>
#include <cstdint>
#include <deque>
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
  PageWatch(ComPtr<ICoreWebView2> view, HWND window, platform::PageHandlers handlers, DialogSetup dialogs);

  void attach();
  // The program is about to load `url` (or reload the page).
  void expect_program_load(const std::string& url);
  // The program is about to show a document of its own in place of the page.
  void expect_program_document();
  // The top document's new content is loading: the program's load is over.
  void page_committed() {
    program_load_.reset();
    program_navigating_ = false;
    unresponsive_reload_.reset();
    stall_given_up_ = false;
    end_page_downloads();
  }

 private:
  struct DownloadJob;

  struct SeenNavigation {
    std::uint64_t id = 0;
    std::string url;
    platform::UserGesture gesture;
    bool by_program = false;
    platform::Initiator referrer;
  };

  void decide_navigation(ICoreWebView2NavigationStartingEventArgs* args, platform::NavigationScope scope);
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
  // From the program's asking until the page commits (a leave prompt then is
  // the program's).
  bool program_navigating_ = false;
  std::deque<SeenNavigation> seen_;
  // When the page was last reloaded for not answering: the engine goes on
  // reporting the same stall every few seconds until a new page commits.
  std::optional<std::chrono::steady_clock::time_point> unresponsive_reload_;
  bool stall_given_up_ = false;  // the program gave the stalled page up
  std::vector<std::weak_ptr<DownloadJob>> downloads_;
};

}  // namespace tavoru::win32::webview2
