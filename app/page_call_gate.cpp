#include "app/page_call_gate.h"

#include <optional>
#include <string>
#include <string_view>

#include "app/identity.h"
#include "app/permissions.h"
#include "commands/bridge.h"
#include "commands/page_reply.h"

namespace tavoru::app {

namespace {

constexpr std::string_view kInternalError = "erro interno";

// The framework's own page interface: the application's identity.
std::optional<std::string> identity_value(std::string_view command) {
  const platform::Identity values = identity();
  if (command == "app:name") return values.product_name;
  if (command == "app:version") return values.version;
  if (command == "app:identifier") return values.identifier;
  return std::nullopt;
}

void dispatch(platform::App& app, const platform::PageCall& call) {
  if (!is_call_permitted(call.command, call.window_label, call.caller)) {
    call.reply(commands::error_reply("Command " + call.command + " not allowed by ACL"));
    return;
  }
  if (const auto value = identity_value(call.command)) {
    call.reply(commands::string_reply(*value));
    return;
  }
  if (commands::handle_page_command(app, call)) return;
  call.reply(commands::error_reply("Command " + call.command + " not found"));
}

}  // namespace

void deliver_page_call(platform::App& app, platform::PageCall call) {
  // The page gets one answer whatever happens below, and nothing is thrown
  // back into the backend's event loop.
  bool replied = false;
  auto send = std::move(call.reply);
  call.reply = [&replied, &send](platform::PageReply reply) {
    if (replied) return;
    replied = true;
    if (send) send(std::move(reply));
  };
  try {
    dispatch(app, call);
  } catch (...) {
    try {
      call.reply(commands::error_reply(kInternalError));
    } catch (...) {
      // The reply channel itself failed: there is nobody left to tell.
    }
  }
}

}  // namespace tavoru::app
