#include "platform/gtk/engine/page_bridge.h"

#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/support/gobject_ptr.h"
#include "platform/gtk/engine/page_call_values.h"
#include "platform/gtk/engine/schemes.h"

namespace tavoru::gtk {

namespace {

constexpr gsize kReadChunk = 64 * 1024;

// The Origin header the engine set; empty when there is none.
std::string origin_header(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return origin ? origin : "";
}

struct RequestTarget {
  std::string command;
  bool raw_bytes = false;
};

std::optional<RequestTarget> target_of(WebKitURISchemeRequest* request) {
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  std::string_view path = g_uri_get_path(uri);
  if (path.empty() || path.front() != '/') return std::nullopt;
  path.remove_prefix(1);
  // An escaped NUL makes this fail: a command name never holds one.
  g_autofree char* command = g_uri_unescape_segment(path.data(), path.data() + path.size(), nullptr);
  if (!command) return std::nullopt;
  const char* query = g_uri_get_query(uri);
  return RequestTarget{command, query != nullptr && std::string_view(query) == kBridgeBytesQuery};
}

void refuse(WebKitURISchemeRequest* request, const char* why) {
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, why);
  webkit_uri_scheme_request_finish_error(request, error);
}

void finish(WebKitURISchemeRequest* request, const std::string& caller_origin, const platform::PageReply& reply) {
  const std::string body = reply_body(reply);
  g_autoptr(GBytes) bytes = g_bytes_new(body.data(), body.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "application/json; charset=utf-8");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (!caller_origin.empty()) soup_message_headers_append(headers, "Access-Control-Allow-Origin", caller_origin.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// One call while its body is read.
struct PendingCall {
  std::shared_ptr<const PageBridge> bridge;
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GInputStream> body_stream;
  platform::PageCall call;
  std::string origin;  // as sent, so that even a refusal can be read
  std::string body;
};

void deliver(std::unique_ptr<PendingCall> pending) {
  platform::PageCall call = std::move(pending->call);
  call.arguments.json = std::move(pending->body);
  auto request = std::shared_ptr<WebKitURISchemeRequest>(
      static_cast<WebKitURISchemeRequest*>(g_object_ref(pending->request.get())), g_object_unref);
  call.reply = first_answer_only([request, caller_origin = std::move(pending->origin)](const platform::PageReply& reply) {
    finish(request.get(), caller_origin, reply);
  });
  pending->bridge->deliver(std::move(call));
}

void read_more(std::unique_ptr<PendingCall> pending);

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
  guard_callback("page call body", [&] {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GBytes) chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!chunk) {
      refuse(pending->request.get(), error ? error->message : "unreadable body");
      return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
      deliver(std::move(pending));
      return;
    }
    const platform::PageCallAdmission& admission = pending->bridge->admission;
    if (over_body_limit(admission, pending->body.size() + size)) {
      // The rest stays unread: dropping the request drops its stream.
      WebKitURISchemeRequest* request = pending->request.get();
      answer_over_limit(
          admission, pending->call,
          [&](const platform::PageReply& reply) { finish(request, pending->origin, reply); },
          [&](const char* why) { refuse(request, why); });
      return;
    }
    pending->body.append(bytes, size);
    read_more(std::move(pending));
  });
}

void read_more(std::unique_ptr<PendingCall> pending) {
  GInputStream* stream = pending->body_stream.get();
  g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, nullptr, on_body_read, pending.release());
}

void on_bridge_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& bridge = *static_cast<std::shared_ptr<const PageBridge>*>(data);
  guard_callback("page call", [&] {
    if (std::string_view(webkit_uri_scheme_request_get_http_method(request)) != "POST") {
      refuse(request, "page calls are POST requests");
      return;
    }
    const auto target = target_of(request);
    if (!target) {
      refuse(request, "malformed page call address");
      return;
    }
    auto pending = std::make_unique<PendingCall>();
    pending->bridge = bridge;
    pending->request = retain(request);
    pending->call.command = target->command;
    pending->call.arguments.raw_bytes = target->raw_bytes;
    pending->call.window_label = bridge->window_label_of(webkit_uri_scheme_request_get_web_view(request));
    pending->origin = origin_header(request);
    pending->call.caller = caller_of(pending->origin);
    if (const auto refusal = screened_out(bridge->admission, pending->call)) {
      finish(request, pending->origin, *refusal);
      return;
    }
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) {
      deliver(std::move(pending));
      return;
    }
    pending->body_stream.reset(body);
    read_more(std::move(pending));
  });
}

void forget_bridge(gpointer data) { delete static_cast<std::shared_ptr<const PageBridge>*>(data); }

}  // namespace

void register_page_bridge(WebKitWebContext* context, std::shared_ptr<const PageBridge> bridge) {
  auto* shared = new std::shared_ptr<const PageBridge>(std::move(bridge));
  const std::string scheme(kBridgeScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_bridge_request, shared, forget_bridge);
  // Pages served over HTTPS may only reach a scheme the engine deems secure.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        scheme.c_str());
}

}  // namespace tavoru::gtk
