/*
 * Screens each page-side reply as if the document itself had called its command, using the window
 * label and the origin worked out from its address, and keeps the bodies of those that pass.
 */
#include "platform/gtk/engine/page_side_replies.h"

#include "base/url.h"
#include "platform/gtk/engine/page_call_values.h"
#include "platform/gtk/engine/schemes.h"

namespace tavoru::gtk {

namespace {

// The engine gives pages of the local content an origin of their own, where
// the URL Standard would call it opaque.
std::string origin_of(std::string_view uri) {
  if (uri.starts_with(kLocalRoot)) return std::string(kLocalOrigin);
  const auto url = base::parse_url(uri);
  return url ? url->origin() : std::string("null");
}

}  // namespace

DocumentPageSideReplies page_side_replies_for(const platform::PageCallAdmission& admission,
                                              std::string_view window_label, std::string_view uri) {
  DocumentPageSideReplies replies;
  if (!admission.screen || window_label.empty()) return replies;
  replies.origin = origin_of(uri);
  platform::PageCall call;
  call.window_label = std::string(window_label);
  call.caller = caller_of(replies.origin);
  // The origin is already stored, so this returns an origin without bodies, while the return above
  // leaves both empty.
  if (call.caller.origin.empty()) return replies;
  for (const platform::PageSideReply& page_side : admission.page_side_replies) {
    call.command = page_side.command;
    // A true result from screen() is a refusal, so the command gets no body and stays out of
    // delivered_too.
    if (admission.screen(call)) continue;
    // If a command is listed twice, emplace() keeps the first body.
    replies.bodies.emplace(page_side.command, reply_body(page_side.reply));
    if (page_side.delivered_too) replies.delivered_too.insert(page_side.command);
  }
  return replies;
}

}  // namespace tavoru::gtk
