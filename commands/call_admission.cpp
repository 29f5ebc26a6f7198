#include "commands/call_admission.h"

#include "commands/callers.h"
#include "commands/page_commands.h"

namespace tavoru::commands {

bool is_call_admitted(std::string_view command, std::string_view window_label, const platform::CallerFrame& caller) {
  const PageCommand* row = find_page_command(command);
  return row && admits(row->callers, window_label, caller);
}

}  // namespace tavoru::commands
