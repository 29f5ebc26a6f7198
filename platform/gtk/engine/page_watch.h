#pragma once

// Asks the program before a window's page goes somewhere, shows a dialog,
// downloads or is reloaded after its page process died or hung. The rules are the
// program's; this only reports what the engine says and carries out the
// answer.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/api.h"
#include "platform/gtk/engine/page_hang_watch.h"
#include "platform/gtk/support/gobject_ptr.h"
#include "platform/gtk/engine/user_gestures.h"

namespace tavoru::gtk {

// The Referer the engine put on `request`: the address, or only the origin,
// of the document that started it.
platform::Initiator referrer_of(WebKitURIRequest* request);

class PageWatch {
 public:
  // Watches `view` (which outlives it) for the window labelled `label`.
  PageWatch(WebKitWebView* view, GtkWindow* window, platform::PageHandlers handlers, std::string dialog_secret);
  ~PageWatch();
  PageWatch(const PageWatch&) = delete;
  PageWatch& operator=(const PageWatch&) = delete;

  // The program is about to load `url` (or reload the page).
  void expect_program_load(const std::string& url);
  // The gesture a request of the page made now carries, if the engine says
  // the user started it.
  platform::UserGesture gesture_if(bool user_gesture);
  // The gesture behind the navigation to `url` decided lately, if any (a
  // download that follows one).
  platform::UserGesture gesture_for(const std::string& url) const;
  // The page's own thread answered a request just now (see PageHangWatch).
  void page_answered();

 private:
  struct SeenNavigation {
    std::string url;
    platform::UserGesture gesture;
    bool by_program = false;
    platform::Initiator referrer;
    std::string first_url;  // where the navigation began, before redirects
    bool history_move = false;
  };

  const SeenNavigation* seen_navigation(const std::string& url) const;
  // Whether `url` is a page of the window's back/forward list: a move there
  // moves the window's page, not a frame's.
  bool in_history(const std::string& url) const;
  // Each returns whether it answered the engine.
  bool decide_navigation(WebKitNavigationPolicyDecision* decision);
  bool decide_response(WebKitResponsePolicyDecision* decision);
  bool allowed(const SeenNavigation& seen, platform::NavigationScope scope) const;
  // Asks the program about `seen` and ignores `decision` when it refuses.
  bool refused(WebKitPolicyDecision* decision, const SeenNavigation& seen, platform::NavigationScope scope);
  // A new page is in place: the one the window shows from now on, unless
  // the program refuses what the engine showed without asking.
  void page_committed();
  // Puts `page`, which a refused document replaced, back in the window.
  void bring_back(const std::string& page);
  // The back/forward list's entry for the page shown now, which its own
  // script may have moved to other addresses (pushState) since it came.
  void note_shown_entry();
  void reload_by_program();

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_history_changed(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer self);
  static void on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  WebKitWebView* view_;
  GtkWindow* window_;
  platform::PageHandlers handlers_;
  std::string dialog_secret_;
  std::string program_load_;
  std::string shown_page_;  // the window's page as last committed
  GObjectPtr<WebKitBackForwardListItem> shown_entry_;
  bool page_loading_ = false;  // a new page is on its way, not yet in place
  bool program_load_pending_ = false;
  UserGestures gestures_;
  bool print_granted_ = false;
  std::deque<SeenNavigation> seen_;
  std::unique_ptr<PageHangWatch> hang_watch_;
};

}  // namespace tavoru::gtk
