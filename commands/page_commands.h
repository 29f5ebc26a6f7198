#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "commands/callers.h"
#include "commands/command_context.h"
#include "platform/api.h"

namespace tavoru::commands {

// Decodes the call's arguments, does the command and replies exactly once.
using CommandHandler = void (*)(const CommandContext& context, const platform::PageCall& call);
// The answer of a command that always gets the same one, whatever its
// arguments.
using FixedAnswer = platform::PageReply (*)();

// One name a page may call: who may call it and what answers it: `handle`;
// or, for a command whose answer never changes, `fixed`; or both, for a
// command that does something but whose answer never waits on it (the page
// may get `fixed` at once while `handle` still does the work).
struct PageCommand {
  std::string_view name;
  std::span<const CallerContext> callers;
  CommandHandler handle = nullptr;
  FixedAnswer fixed = nullptr;
};

// Every name a page may call. A name that is missing here is refused, which
// covers the launch-at-login, notification and URL-opener facilities: pages
// reach those only through these commands.
std::span<const PageCommand> page_commands();

// The row named `name`; null for any other name.
const PageCommand* find_page_command(std::string_view name);

// The commands whose answer never changes, with that answer: a backend may
// give these to admitted callers without a round trip (and still delivers
// those that do something).
std::vector<platform::FixedReply> fixed_page_replies();

// The page's `tavoru.app` methods: app:<method> for each command so named.
std::vector<platform::PageAppMethod> page_app_methods();

// Runs the command the call names, without a permission check. Returns
// false, without replying, for a name that is not in the table.
bool handle_page_command(const CommandContext& context, const platform::PageCall& call);

}  // namespace tavoru::commands
