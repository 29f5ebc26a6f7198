#include "app/page_call_gate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

platform::PageReply not_allowed(const std::string& command) {
  return commands::error_reply("Command " + command + " not allowed by ACL");
}

void dispatch(platform::App& app, const platform::PageCall& call) {
  if (!is_call_permitted(call.command, call.window_label, call.caller)) {
    call.reply(not_allowed(call.command));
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

std::function<void(platform::PageReply)> once_only_reply(std::function<void(platform::PageReply)> reply) {
  return [send = std::make_shared<std::function<void(platform::PageReply)>>(std::move(reply))](
             platform::PageReply answer) {
    // Taken out first, so a second reply finds nothing to send.
    auto once = std::exchange(*send, nullptr);
    if (once) once(std::move(answer));
  };
}

void deliver_page_call(platform::App& app, platform::PageCall call) {
  // The page gets one answer whatever happens below, and nothing is thrown
  // back into the backend's event loop.
  call.reply = once_only_reply(std::move(call.reply));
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

platform::PageCallIntake page_call_intake() {
  platform::PageCallIntake intake;
  intake.screen = [](const platform::PageCall& call) -> std::optional<platform::PageReply> {
    if (is_call_permitted(call.command, call.window_label, call.caller)) return std::nullopt;
    return not_allowed(call.command);
  };
  intake.max_body_bytes = kMaxPageCallBody;
  intake.over_limit = [](const platform::PageCall& call) {
    return commands::error_reply("Command " + call.command + " arguments exceed " +
                                 std::to_string(kMaxPageCallBody) + " bytes");
  };
  return intake;
}

}  // namespace tavoru::app
