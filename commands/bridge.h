#pragma once

#include "platform/api.h"

namespace tavoru::commands {

// Dispatches one of the six page commands: decodes its arguments, runs it and
// replies. Returns false, without replying, for any other name.
bool handle_page_command(platform::App& app, const platform::PageCall& call);

}  // namespace tavoru::commands
