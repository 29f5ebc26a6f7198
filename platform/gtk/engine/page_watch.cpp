#include "platform/gtk/engine/page_watch.h"

#include <memory>
#include <utility>

#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/engine/history_moves.h"
#include "platform/gtk/engine/schemes.h"
#include "platform/page/dialog_tag.h"

namespace tavoru::gtk {
namespace {

// Navigations the engine decided lately, to find the gesture behind a load
// or a download that follows one.
constexpr std::size_t kSeenNavigations = 32;

bool is_local_content(std::string_view url) {
  return url.size() > kLocalScheme.size() && url.starts_with(kLocalScheme) && url[kLocalScheme.size()] == ':';
}

// The engine shows these documents (about:blank, about:srcdoc) without an
// answer to ask about, so a page is asked about them once they are shown.
bool comes_without_answer(std::string_view url) { return url.starts_with("about:"); }

platform::DialogKind kind_of(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: return platform::DialogKind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: return platform::DialogKind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: return platform::DialogKind::LeavePage;
    case WEBKIT_SCRIPT_DIALOG_ALERT: break;
  }
  return platform::DialogKind::Alert;
}

// Answers at once as if the user had said no, typed nothing or chosen to leave.
void dismiss(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, FALSE); break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, TRUE); break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: webkit_script_dialog_prompt_set_text(dialog, nullptr); break;
    case WEBKIT_SCRIPT_DIALOG_ALERT: break;
  }
}

struct ShownDialog {
  WebKitScriptDialog* dialog;
  GtkWidget* entry;
};

void on_shown_dialog_response(GtkDialog* widget, gint response, gpointer data) {
  std::unique_ptr<ShownDialog> shown(static_cast<ShownDialog*>(data));
  const bool accepted = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(shown->dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(shown->dialog, accepted); break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      webkit_script_dialog_prompt_set_text(shown->dialog,
                                           accepted ? gtk_entry_get_text(GTK_ENTRY(shown->entry)) : nullptr);
      break;
    default: break;
  }
  webkit_script_dialog_close(shown->dialog);
  webkit_script_dialog_unref(shown->dialog);
  gtk_widget_destroy(GTK_WIDGET(widget));
}

// The page's own message without the tag: the default dialog would show it.
void show_tagged(GtkWindow* parent, WebKitScriptDialog* dialog, const page::DialogTag& tag) {
  const bool question = tag.kind != platform::DialogKind::Alert;
  GtkWidget* widget = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                             question ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                             tag.message.c_str());
  GtkWidget* entry = nullptr;
  if (tag.kind == platform::DialogKind::Prompt) {
    entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget))), entry);
    gtk_widget_show(entry);
  }
  // Named like the window it belongs to, not left blank.
  gtk_window_set_title(GTK_WINDOW(widget), gtk_window_get_title(parent));
  gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
  auto* shown = new ShownDialog{webkit_script_dialog_ref(dialog), entry};
  g_signal_connect(widget, "response", G_CALLBACK(on_shown_dialog_response), shown);
  gtk_widget_show(widget);
}

// Whether the engine would save the answer rather than show it.
bool becomes_download(WebKitResponsePolicyDecision* decision, WebKitURIResponse* response) {
  if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return true;
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  if (!headers) return false;
  char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

}  // namespace

PageWatch::PageWatch(WebKitWebView* view, GtkWindow* window, platform::PageHandlers handlers,
                     std::string dialog_secret)
    : view_(view),
      window_(window),
      handlers_(std::move(handlers)),
      dialog_secret_(std::move(dialog_secret)),
      gestures_(GTK_WIDGET(view)) {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  g_signal_connect(history, "changed", G_CALLBACK(on_history_changed), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect(view_, "print", G_CALLBACK(on_print), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_gone), this);
  if (handlers_.on_page_unresponsive) hang_watch_ = std::make_unique<PageHangWatch>(view_, handlers_.on_page_unresponsive);
}

PageWatch::~PageWatch() {
  hang_watch_.reset();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
}

void PageWatch::page_answered() {
  if (hang_watch_) hang_watch_->page_answered();
}

void PageWatch::expect_program_load(const std::string& url) {
  program_load_ = url;
  program_load_pending_ = true;
}

platform::Initiator referrer_of(WebKitURIRequest* request) {
  SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referrer ? referrer : "";
}

platform::UserGesture PageWatch::gesture_if(bool user_gesture) { return gestures_.gesture_if(user_gesture); }

const PageWatch::SeenNavigation* PageWatch::seen_navigation(const std::string& url) const {
  for (auto seen = seen_.rbegin(); seen != seen_.rend(); ++seen) {
    if (seen->url == url) return &*seen;
  }
  return nullptr;
}

bool PageWatch::in_history(const std::string& url) const {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  if (!history) return false;
  GList* back = webkit_back_forward_list_get_back_list(history);
  GList* forward = webkit_back_forward_list_get_forward_list(history);
  // The engine may have made the item it goes to the current one already.
  WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(history);
  const char* current_uri = current ? webkit_back_forward_list_item_get_uri(current) : nullptr;
  bool found = current_uri && url == current_uri;
  for (GList* list : {back, forward}) {
    for (GList* item = list; item && !found; item = item->next) {
      const char* uri = webkit_back_forward_list_item_get_uri(WEBKIT_BACK_FORWARD_LIST_ITEM(item->data));
      found = uri && url == uri;
    }
  }
  g_list_free(back);
  g_list_free(forward);
  return found;
}

platform::UserGesture PageWatch::gesture_for(const std::string& url) const {
  const SeenNavigation* seen = seen_navigation(url);
  return seen ? seen->gesture : std::nullopt;
}

void PageWatch::reload_by_program() {
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri) expect_program_load(uri);
  webkit_web_view_reload(view_);
}

bool PageWatch::decide_navigation(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri) return false;
  SeenNavigation seen{uri, gesture_if(webkit_navigation_action_is_user_gesture(action)), false, referrer_of(request),
                      uri, false};
  if (webkit_navigation_action_is_redirect(action) && !seen_.empty()) {
    // A redirect carries on the navigation just asked about.
    if (!seen.gesture) seen.gesture = seen_.back().gesture;
    seen.by_program = seen_.back().by_program;
    seen.first_url = seen_.back().first_url;
  } else {
    seen.by_program = program_load_pending_ && seen.url == program_load_;
  }
  const bool back_or_forward =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
  const bool moves_the_page = back_or_forward && !seen.by_program && in_history(seen.url);
  if (moves_the_page) {
    // Asked now, before the engine shows a page it kept (which it would
    // bring back without an answer to ask about).
    seen.history_move = true;
    seen.referrer = take_history_move(view_);
  }
  seen_.push_back(seen);
  if (seen_.size() > kSeenNavigations) seen_.pop_front();
  if (moves_the_page) return refused(WEBKIT_POLICY_DECISION(decision), seen, platform::NavigationScope::Page);
  // The engine does not say here whether the page or a frame in it goes.
  return refused(WEBKIT_POLICY_DECISION(decision), seen, platform::NavigationScope::AnyFrame);
}

bool PageWatch::decide_response(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  if (becomes_download(decision, response)) {
    // Saving a file leaves the page in place: the download is asked about
    // by itself.
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  const std::string url = uri ? uri : "";
  const SeenNavigation* seen = seen_navigation(url);
  SeenNavigation answered = seen ? *seen : SeenNavigation{url, std::nullopt, false, {}, {}, false};
  // The request as it went out last, after any redirects.
  if (auto referrer = referrer_of(request); !referrer.empty() && !answered.history_move) {
    answered.referrer = std::move(referrer);
  }
  // Ignoring the answer before it is shown leaves the page as it was.
  return refused(WEBKIT_POLICY_DECISION(decision), answered, platform::NavigationScope::Page);
}

bool PageWatch::allowed(const SeenNavigation& seen, platform::NavigationScope scope) const {
  if (!handlers_.on_navigation) return true;
  platform::NavigationRequest asked;
  asked.url = seen.url;
  asked.gesture = seen.gesture;
  asked.by_program = seen.by_program;
  asked.local_content = is_local_content(seen.url);
  asked.scope = scope;
  asked.referrer = seen.referrer;
  asked.shown_page = shown_page_;
  asked.first_url = seen.first_url;
  asked.history_move = seen.history_move;
  return handlers_.on_navigation(asked) == platform::NavigationDecision::Allow;
}

bool PageWatch::refused(WebKitPolicyDecision* decision, const SeenNavigation& seen, platform::NavigationScope scope) {
  if (allowed(seen, scope)) return false;
  webkit_policy_decision_ignore(decision);
  return true;
}

void PageWatch::page_committed() {
  program_load_pending_ = false;
  const char* uri = webkit_web_view_get_uri(view_);
  const std::string committed = uri ? uri : "";
  if (comes_without_answer(committed)) {
    const SeenNavigation* seen = seen_navigation(committed);
    if (!allowed(seen ? *seen : SeenNavigation{committed, std::nullopt, false, {}, {}, false},
                 platform::NavigationScope::Page)) {
      bring_back(shown_page_);
      return;
    }
  }
  shown_page_ = committed;
  note_shown_entry();
}

void PageWatch::note_shown_entry() {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  WebKitBackForwardListItem* current = history ? webkit_back_forward_list_get_current_item(history) : nullptr;
  shown_entry_ = current ? retain(current) : nullptr;
}

void PageWatch::bring_back(const std::string& page) {
  if (page.empty()) {
    // Nothing was there before it: nothing of anyone's stays either.
    webkit_web_view_stop_loading(view_);
    return;
  }
  // The page at the address its script moved it to last.
  const char* moved_to = shown_entry_ ? webkit_back_forward_list_item_get_uri(shown_entry_.get()) : nullptr;
  const std::string address = moved_to && *moved_to ? moved_to : page;
  expect_program_load(address);
  // Going back to its entry finds the page as the user left it (what was
  // typed in it, the view its script showed); where the refused document
  // took the entry's place, the page loads afresh.
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  WebKitBackForwardListItem* back = history ? webkit_back_forward_list_get_back_item(history) : nullptr;
  if (back && back == shown_entry_.get()) {
    webkit_web_view_go_back(view_);
  } else {
    webkit_web_view_load_uri(view_, address.c_str());
  }
}

void PageWatch::on_history_changed(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self) {
  // Between a new page's start and its arrival, the entry is the new page's.
  auto& watch = *static_cast<PageWatch*>(self);
  if (!watch.page_loading_) watch.note_shown_entry();
}

gboolean PageWatch::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
  bool handled = false;
  guard_callback("navigation decision", [&] {
    auto& watch = *static_cast<PageWatch*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      handled = watch.decide_navigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      handled = watch.decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
  });
  return handled ? TRUE : FALSE;
}

void PageWatch::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto& watch = *static_cast<PageWatch*>(self);
  if (event == WEBKIT_LOAD_STARTED) watch.page_loading_ = true;
  if (event == WEBKIT_LOAD_FINISHED) watch.page_loading_ = false;
  // The program's load is over once a page is in place; a leave prompt
  // after that belongs to the next navigation.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  watch.page_loading_ = false;
  guard_callback("page shown", [&] { watch.page_committed(); });
}

gboolean PageWatch::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  gboolean handled = TRUE;
  guard_callback("script dialog", [&] {
    auto& watch = *static_cast<PageWatch*>(self);
    if (!watch.handlers_.on_dialog) {
      handled = FALSE;
      return;
    }
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    platform::DialogRequest request;
    request.kind = kind_of(type);
    request.window_visible = gtk_widget_get_visible(GTK_WIDGET(watch.window_));
    std::optional<page::DialogTag> tag;
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
      request.program_navigation = watch.program_load_pending_;
    } else {
      tag = page::read_dialog_tag(webkit_script_dialog_get_message(dialog), watch.dialog_secret_);
      if (tag) {
        request.kind = tag->kind;
        request.frame_origin = tag->origin;
      }
    }
    const bool show = watch.handlers_.on_dialog(request) == platform::DialogDecision::Show;
    if (request.kind == platform::DialogKind::Print) {
      // The page's print() asked first; the print signal that follows is
      // honoured only after a yes here.
      watch.print_granted_ = show;
      webkit_script_dialog_confirm_set_confirmed(dialog, show);
      return;
    }
    if (!show) {
      dismiss(dialog);
      return;
    }
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
      handled = FALSE;  // the engine's own leave prompt
      return;
    }
    if (tag) show_tagged(watch.window_, dialog, *tag);
  });
  return handled;
}

gboolean PageWatch::on_print(WebKitWebView*, WebKitPrintOperation*, gpointer self) {
  auto& watch = *static_cast<PageWatch*>(self);
  const bool granted = watch.print_granted_;
  watch.print_granted_ = false;
  return granted ? FALSE : TRUE;
}

void PageWatch::on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  guard_callback("page process ended", [&] {
    auto& watch = *static_cast<PageWatch*>(self);
    // Ended by the program otherwise than for hanging, it is not missed.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API && !ending_hung_process()) return;
    if (!watch.handlers_.on_page_gone) return;
    if (watch.handlers_.on_page_gone() == platform::PageGoneDecision::Reload) watch.reload_by_program();
  });
}

}  // namespace tavoru::gtk
