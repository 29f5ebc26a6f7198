#include "platform/gtk/module/spelling_start.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/gtk/engine/spelling.h"
#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/support/gobject_ptr.h"

namespace tavoru::gtk {

struct SpellingStart::Pending {
  GObjectPtr<WebKitWebContext> context;
  std::string language;
  bool started = false;
};

namespace {

using Shared = std::shared_ptr<SpellingStart::Pending>;

// Each view's handler holds the state; it goes with the handler.
void release(gpointer data, GClosure*) { delete static_cast<Shared*>(data); }

// Before the engine takes the key, so that it is checked already.
gboolean on_key_press(GtkWidget*, GdkEvent*, gpointer data) {
  guard_callback("spelling", [&] {
    const auto& pending = *static_cast<Shared*>(data);
    if (pending->started) return;
    pending->started = true;
    check_spelling(pending->context.get(), pending->language);
  });
  return FALSE;
}

}  // namespace

SpellingStart::SpellingStart(WebKitWebContext* context, std::string language)
    : pending_(std::make_shared<Pending>(
          Pending{GObjectPtr<WebKitWebContext>(WEBKIT_WEB_CONTEXT(g_object_ref(context))), std::move(language)})) {}

void SpellingStart::watch(WebKitWebView* view) {
  if (pending_->started) return;
  g_signal_connect_data(view, "key-press-event", G_CALLBACK(on_key_press), new Shared(pending_), release,
                        GConnectFlags{});
}

}  // namespace tavoru::gtk
