#include "platform/gtk/engine/page_call_values.h"

#include <memory>
#include <utility>

#include "platform/gtk/engine/schemes.h"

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

std::optional<platform::PageReply> screened_out(const platform::PageCallAdmission& admission,
                                                const platform::PageCall& call) {
  if (!admission.screen) return std::nullopt;
  return admission.screen(call);
}

bool over_body_limit(const platform::PageCallAdmission& admission, std::size_t bytes) {
  return admission.max_body_bytes != 0 && bytes > admission.max_body_bytes;
}

void answer_over_limit(const platform::PageCallAdmission& admission, const platform::PageCall& call,
                       const std::function<void(const platform::PageReply&)>& answer,
                       const std::function<void(const char* why)>& refuse) {
  if (admission.over_limit) {
    answer(admission.over_limit(call));
  } else {
    refuse("page call body over the limit");
  }
}

std::function<void(platform::PageReply)> first_answer_only(std::function<void(const platform::PageReply&)> send) {
  auto answered = std::make_shared<bool>(false);
  return [answered, send = std::move(send)](platform::PageReply reply) {
    if (std::exchange(*answered, true)) return;
    send(reply);
  };
}

}  // namespace tavoru::gtk
