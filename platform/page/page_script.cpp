#include "platform/page/page_script.h"

#include "platform/page/page_behaviour.h"
#include "platform/page/script_string.h"

namespace tavoru::page {

namespace {

// A frame whose document was rewritten keeps the object it has; nothing a
// page does afterwards replaces or extends it.
constexpr std::string_view kOpening = R"js((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'tavoru')) return;
)js";

constexpr std::string_view kGlobal = R"js(
  Object.defineProperty(window, 'tavoru', {
    value: Object.freeze({ invoke, app }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
)js";

std::string app_object(const std::vector<platform::PageAppMethod>& methods) {
  std::string object = "\n  const app = Object.freeze({\n";
  for (const auto& method : methods) {
    object += "    [";
    object += script_string(method.name);
    object += "]: () => invoke(";
    object += script_string(method.command);
    object += "),\n";
  }
  object += "  });\n";
  return object;
}

}  // namespace

std::string page_script(const PageScriptParts& parts) {
  std::string script(kOpening);
  script += parts.transport;
  script += app_object(parts.app_methods);
  script += kGlobal;
  script += page_behaviour_script();
  script += parts.additions;
  script += "})();\n";
  return script;
}

}  // namespace tavoru::page
