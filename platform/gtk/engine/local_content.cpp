#include "platform/gtk/engine/local_content.h"

#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "platform/gtk/support/callback_guard.h"
#include "platform/gtk/engine/schemes.h"

namespace tavoru::gtk {

namespace {

using Lookup = std::function<std::optional<platform::LocalAsset>(std::string_view path)>;

void respond(WebKitURISchemeRequest* request, guint status, const char* reason, const std::string& mime_type,
             std::string_view bytes) {
  g_autoptr(GBytes) content = g_bytes_new(bytes.data(), bytes.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(content);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
  // Page scripts only see the type when it is also among the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void on_local_request(WebKitURISchemeRequest* request, gpointer data) {
  const Lookup& lookup = *static_cast<Lookup*>(data);
  guard_callback("local content", [&] {
    const char* path = webkit_uri_scheme_request_get_path(request);
    const auto asset = lookup ? lookup(path ? path : "/") : std::nullopt;
    if (!asset) {
      respond(request, 404, "Not Found", "text/plain; charset=utf-8", "");
      return;
    }
    respond(request, 200, "OK", asset->mime_type, asset->bytes);
  });
}

void forget_lookup(gpointer data) { delete static_cast<Lookup*>(data); }

}  // namespace

void register_local_content(WebKitWebContext* context, Lookup lookup) {
  const std::string scheme(kLocalScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_local_request, new Lookup(std::move(lookup)),
                                         forget_lookup);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        scheme.c_str());
}

}  // namespace tavoru::gtk
