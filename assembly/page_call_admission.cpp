#include "assembly/page_call_admission.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/page_commands.h"
#include "commands/page_reply.h"
#include "commands/call_admission.h"

namespace tavoru::assembly {

namespace {

constexpr std::string_view kInternalError = "erro interno";

platform::PageReply not_allowed(const std::string& command) {
  return commands::error_reply("Command " + command + " not allowed by ACL");
}

void dispatch(const commands::CommandContext& context, const platform::PageCall& call) {
  if (!commands::is_call_admitted(call.command, call.window_label, call.caller)) {
    call.reply(not_allowed(call.command));
    return;
  }
  if (commands::handle_page_command(context, call)) return;
  call.reply(commands::error_reply("Command " + call.command + " not found"));
}

void deliver_page_call(const commands::CommandContext& context, platform::PageCall call) {
  // The page gets one answer whatever happens below, and nothing is thrown
  // back into the backend's event loop.
  // The one-shot channel is owned by the reply itself, so a handler may
  // answer after this function has returned.
  auto channel = std::make_shared<std::function<void(platform::PageReply)>>(std::move(call.reply));
  call.reply = [channel](platform::PageReply reply) {
    auto send = std::move(*channel);
    *channel = nullptr;
    if (send) send(std::move(reply));
  };
  try {
    dispatch(context, call);
  } catch (...) {
    try {
      call.reply(commands::error_reply(kInternalError));
    } catch (...) {
      // The reply channel itself failed: there is nobody left to tell.
    }
  }
}

}  // namespace

platform::PageCallHandler page_call_handler() {
  return [services = std::make_shared<commands::CommandServices>()](platform::App& app, platform::PageCall call) {
    deliver_page_call({app, *services}, std::move(call));
  };
}

platform::PageCallAdmission page_call_admission() {
  platform::PageCallAdmission admission;
  admission.screen = [](const platform::PageCall& call) -> std::optional<platform::PageReply> {
    if (commands::is_call_admitted(call.command, call.window_label, call.caller)) return std::nullopt;
    return not_allowed(call.command);
  };
  admission.max_body_bytes = kMaxPageCallBody;
  admission.over_limit = [](const platform::PageCall& call) {
    return commands::error_reply("Command " + call.command + " arguments exceed " +
                                 std::to_string(kMaxPageCallBody) + " bytes");
  };
  admission.page_side_replies = commands::page_side_replies();
  return admission;
}

}  // namespace tavoru::assembly
