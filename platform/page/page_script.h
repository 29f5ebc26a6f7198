#pragma once

// The script every frame of every page gets before its own scripts run, the
// same on each engine: the global `tavoru` object, with `invoke` and the
// `app` methods the program names, then the page-side behaviour. Only the
// transport under `invoke` differs between engines.

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace tavoru::page {

struct PageScriptParts {
  // Defines `invoke(command, args = {})`, which returns a promise of the
  // command's answer, over the engine's own channel.
  std::string transport;
  std::vector<platform::PageAppMethod> app_methods;
  // Runs last, in the same scope (the dialog wrappers, say).
  std::string additions;
};

std::string page_script(const PageScriptParts& parts);

}  // namespace tavoru::page
