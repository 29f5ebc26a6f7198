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
// The answer a command always gets, whatever its arguments: one the page
// may be given at once, without asking the program.
using PageSideAnswer = platform::PageReply (*)();

// One name a page may call: who may call it and what answers it: `handle`;
// or, for a command whose answer never changes, `page_side_answer`; or both,
// for a command that does something but whose answer never waits on it (the
// page may get `page_side_answer` at once while `handle` still does the work).
struct PageCommand {
  std::string_view name;
  std::span<const CallerContext> callers;
  CommandHandler handle = nullptr;
  PageSideAnswer page_side_answer = nullptr;
};

// Every name a page may call. A name that is missing here is refused, which
// covers the launch-at-login, notification and URL-opener facilities: pages
// reach those only through these commands.
std::span<const PageCommand> page_commands();

// The row named `name`; null for any other name.
const PageCommand* find_page_command(std::string_view name);

// The answers given in the page: each command with a page-side answer, which
// a backend may give admitted callers without a round trip (still delivering
// the calls of those that do something).
std::vector<platform::PageSideReply> page_side_replies();

// The page's `tavoru.app` methods: app:<method> for each command so named.
std::vector<platform::PageAppMethod> page_app_methods();

// Runs the command the call names, without the admission check. Returns
// false, without replying, for a name that is not in the table.
bool handle_page_command(const CommandContext& context, const platform::PageCall& call);

}  // namespace tavoru::commands
