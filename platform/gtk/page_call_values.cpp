#include "platform/gtk/page_call_values.h"

#include "platform/gtk/schemes.h"

namespace tavoru::gtk {

platform::CallerFrame caller_of(const std::string& origin) {
  platform::CallerFrame caller;
  // A sandboxed frame says "null"; an <img> or a no-cors fetch says nothing.
  // Neither can be told apart from any other page, so neither gets a name.
  if (origin.empty() || origin == "null") return caller;
  caller.origin = origin;
  caller.local_content = caller.origin == kLocalOrigin;
  return caller;
}

std::string reply_body(const platform::PageReply& reply) {
  const std::string& value = reply.json.empty() ? std::string("null") : reply.json;
  return std::string(reply.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)") + value + "}";
}

}  // namespace tavoru::gtk
