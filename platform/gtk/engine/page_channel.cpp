#include "platform/gtk/engine/page_channel.h"

#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/engine/page_side_replies.h"
#include "platform/gtk/engine/history_moves.h"
#include "platform/gtk/support/gobject_ptr.h"
#include "platform/gtk/engine/page_call_values.h"
#include "platform/gtk/engine/page_channel_message.h"

namespace tavoru::gtk {

namespace {

constexpr const char* kWorld = kBridgeWorld;
constexpr const char* kChannel = "tavoru";

constexpr const char* kTokenName = "tavoruViewToken";
constexpr const char* kPageSideRepliesName = "tavoruPageSideReplies";

// Runs in the bridge's world, where self.origin is the engine's word: the
// page cannot redefine anything this script sees. It takes a call by
// cancelling its event, which tells the page's script the call is on its way.
// Only the top frame of a program's view holds its view's token (pop-ups
// share their opener's channel, and frames are none of the view's own): any
// other document leaves its calls to the bridge scheme, which learns the view
// from the engine. So do arguments longer than the admission takes (in UTF-16
// units, each at least one byte of UTF-8): the scheme stops reading them at
// the limit, where a message would arrive whole. A call goes out as one
// string (page_channel_message.h). A command with a page-side
// reply that the program admits for this document is answered here, without
// a round trip (one that also does something still goes out, its reply
// unread); the table holds only while the document has the origin it was
// made for.
std::string world_script(std::size_t max_body_bytes) {
  return std::string(R"js((() => {
  'use strict';
  const channel = window.webkit.messageHandlers.)js") + kChannel + R"js(;
  const limit = )js" + std::to_string(max_body_bytes) + R"js(;
  const hasOwn = Object.prototype.hasOwnProperty;
  document.addEventListener(')js" + std::string(kCallEvent) + R"js(', (event) => {
    const token = self.)js" + kTokenName + R"js(;
    if (typeof token !== 'string') return;
    let call;
    try { call = JSON.parse(event.detail); } catch (error) { return; }
    if (!call || typeof call.id !== 'number' || typeof call.command !== 'string' || typeof call.args !== 'string') return;
    if (limit && call.args.length > limit) return;
    let name;
    try { name = encodeURIComponent(call.command); } catch (error) { return; }
    event.preventDefault();
    const answer = (text) => document.dispatchEvent(
      new CustomEvent(')js" + std::string(kReplyEvent) + R"js(', { detail: JSON.stringify([call.id, text]) }));
    const pageSide = self.)js" + kPageSideRepliesName + R"js(;
    const message = token + '\n' + self.origin + '\n' + name + '\n' + call.args;
    if (pageSide && pageSide.origin === self.origin && hasOwn.call(pageSide.bodies, call.command)) {
      answer(pageSide.bodies[call.command]);
      if (hasOwn.call(pageSide.deliveredToo, call.command)) channel.postMessage(message).catch(() => {});
      return;
    }
    channel.postMessage(message).then(
      answer,
      (error) => answer(JSON.stringify({ ok: false, error: String(error && error.message ? error.message : error) })));
  });
  document.addEventListener(')js" + std::string(kHistoryEvent) + R"js(', () => {
    const token = self.)js" + kTokenName + R"js(;
    if (typeof token !== 'string') return;
    channel.postMessage(')js" + std::string(kHistoryNotice) + R"js(\n' + token + '\n' + self.origin).catch(() => {});
  });
})();
)js";
}

struct Channel {
  std::shared_ptr<PageChannels> channels;
  WebKitWebView* view = nullptr;  // weak: the view owns the content manager
  gulong committed_handler = 0;
  std::string token;  // random, handed only to the view's own top documents
};

void close_channel(gpointer data, GClosure*) {
  auto* channel = static_cast<Channel*>(data);
  channel->channels->views.erase(channel->token);
  if (channel->view) {
    g_signal_handler_disconnect(channel->view, channel->committed_handler);
    g_object_remove_weak_pointer(G_OBJECT(channel->view), reinterpret_cast<gpointer*>(&channel->view));
  }
  delete channel;
}

// Each new top document gets the token and its page-side replies; until it has
// them, its calls take the bridge scheme.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const auto& channel = *static_cast<const Channel*>(data);
  guard_callback("page channel", [&] {
    const auto& bridge = *channel.channels->bridge;
    const char* uri = webkit_web_view_get_uri(view);
    const DocumentPageSideReplies page_side =
        page_side_replies_for(bridge.admission, bridge.window_label_of(view), uri ? uri : "");
    GVariantBuilder bodies;
    g_variant_builder_init(&bodies, G_VARIANT_TYPE_VARDICT);
    for (const auto& [command, body] : page_side.bodies) {
      g_variant_builder_add(&bodies, "{sv}", command.c_str(), g_variant_new_string(body.c_str()));
    }
    GVariantBuilder delivered_too;
    g_variant_builder_init(&delivered_too, G_VARIANT_TYPE_VARDICT);
    for (const auto& command : page_side.delivered_too) {
      // The engine passes numbers, strings and dictionaries on, no booleans.
      g_variant_builder_add(&delivered_too, "{sv}", command.c_str(), g_variant_new_int32(1));
    }
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "token", g_variant_new_string(channel.token.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "origin", g_variant_new_string(page_side.origin.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "bodies", g_variant_builder_end(&bodies));
    g_variant_builder_add(&arguments, "{sv}", "deliveredToo", g_variant_builder_end(&delivered_too));
    const std::string script = std::string("self.") + kTokenName + " = token; self." + kPageSideRepliesName +
                               " = Object.freeze({ origin, bodies: Object.freeze(bodies), deliveredToo: "
                               "Object.freeze(deliveredToo) });";
    webkit_web_view_call_async_javascript_function(view, script.data(), static_cast<gssize>(script.size()),
                                                   g_variant_builder_end(&arguments), kWorld, nullptr, nullptr,
                                                   nullptr, nullptr);
  });
}

void return_reply(WebKitScriptMessageReply* reply, JSCContext* context, const platform::PageReply& answer) {
  const std::string body = reply_body(answer);
  g_autoptr(JSCValue) text = jsc_value_new_string(context, body.c_str());
  webkit_script_message_reply_return_value(reply, text);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& channel = *static_cast<Channel*>(data);
  guard_callback("page call", [&] {
    g_autofree char* posted = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    const auto& book = *channel.channels;
    if (const auto notice = posted ? parse_history_notice(posted) : std::nullopt) {
      const auto mover = book.views.find(notice->token);
      if (mover != book.views.end() && *mover->second) note_history_move(*mover->second, notice->origin);
      g_autoptr(JSCValue) nothing = jsc_value_new_null(jsc_value_get_context(value));
      webkit_script_message_reply_return_value(reply, nothing);
      return;
    }
    auto message = posted ? parse_channel_message(posted) : std::nullopt;
    const auto caller = message ? book.views.find(message->token) : book.views.end();
    if (caller == book.views.end()) {
      webkit_script_message_reply_return_error_message(reply, "malformed page call");
      return;
    }
    platform::PageCall call;
    call.command = std::move(message->command);
    WebKitWebView* view = *caller->second;
    call.window_label = view ? book.bridge->window_label_of(view) : std::string();
    call.caller = caller_of(message->origin);
    // The same admission as over the scheme, in the same order.
    const platform::PageCallAdmission& admission = book.bridge->admission;
    JSCContext* context = jsc_value_get_context(value);
    if (const auto refusal = screened_out(admission, call)) {
      return_reply(reply, context, *refusal);
      return;
    }
    if (over_body_limit(admission, message->arguments.size())) {
      answer_over_limit(
          admission, call, [&](const platform::PageReply& answer) { return_reply(reply, context, answer); },
          [&](const char* why) { webkit_script_message_reply_return_error_message(reply, why); });
      return;
    }
    call.arguments.json = std::move(message->arguments);
    auto held = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                          webkit_script_message_reply_unref);
    auto held_context = std::shared_ptr<JSCContext>(retain(context).release(), g_object_unref);
    call.reply = first_answer_only([held, held_context](const platform::PageReply& answer) {
      return_reply(held.get(), held_context.get(), answer);
    });
    book.bridge->deliver(std::move(call));
  });
  return TRUE;
}

}  // namespace

void open_page_channel(WebKitUserContentManager* content, WebKitWebView* view,
                       const std::shared_ptr<PageChannels>& channels) {
  const std::string script = world_script(channels->bridge->admission.max_body_bytes);
  g_autoptr(WebKitUserScript) user_script =
      webkit_user_script_new_for_world(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  g_autofree char* token = g_uuid_string_random();
  auto* channel = new Channel{channels, view, 0, token};
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&channel->view));
  channels->views[channel->token] = &channel->view;
  channel->committed_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), channel);
  const std::string signal = std::string("script-message-with-reply-received::") + kChannel;
  g_signal_connect_data(content, signal.c_str(), G_CALLBACK(on_message), channel, close_channel, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, kWorld);
}

}  // namespace tavoru::gtk
