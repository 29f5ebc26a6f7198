#include "platform/page/dialog_tag.h"

#include "platform/page/script_string.h"

namespace tavoru::page {
namespace {

constexpr char kSeparator = '\x1F';

std::optional<platform::DialogKind> kind_named(std::string_view name) {
  if (name == "a") return platform::DialogKind::Alert;
  if (name == "c") return platform::DialogKind::Confirm;
  if (name == "p") return platform::DialogKind::Prompt;
  if (name == "print") return platform::DialogKind::Print;
  return std::nullopt;
}

}  // namespace

// Only frames of the named origins get the wrappers, and the secret with
// them: a frame of any other origin (or an opaque one) never holds it, so
// nothing it can catch or read gives it away, and its dialogs arrive
// untagged. The wrappers call only what they took before any page script
// ran, so even the trusted page hands the secret to no function of its own;
// they cannot be replaced afterwards.
std::string dialog_wrapper_script(std::string_view secret, const std::vector<std::string>& origins,
                                  ForeignPrint foreign_print) {
  std::string list;
  for (const auto& origin : origins) list += (list.empty() ? "" : ", ") + script_string(origin);
  std::string script = R"js(
  (() => {
    const origin = self.origin;
    const define = Object.defineProperty;
    const fixed = (name, value) => define(window, name, { value, writable: false, configurable: false, enumerable: true });
    if (![)js";
  script += list;
  script += "].includes(origin)) {\n";
  // A frame of another origin never asks the user to stay when the window's
  // page goes: the question would seem the service's. Added before any page
  // script runs, this listener comes first and lets no later one of the
  // frame's (nor its onbeforeunload) keep the page.
  script += "      window.addEventListener('beforeunload', (event) => event.stopImmediatePropagation(), true);\n";
  if (foreign_print == ForeignPrint::Nothing) script += "      fixed('print', function print() {});\n";
  script += R"js(      return;
    }
    const secret = )js";
  script += script_string(secret);
  script += R"js(;
    const apply = Reflect.apply;
    const tag = (kind) => '\x1F' + secret + '\x1F' + kind + '\x1F' + origin + '\x1F';
    const text = (args) => (args.length > 0 ? `${args[0]}` : '');
    const nativeAlert = window.alert;
    const nativeConfirm = window.confirm;
    const nativePrompt = window.prompt;
    const nativePrint = window.print;
    fixed('alert', function alert(...args) { apply(nativeAlert, window, [tag('a') + text(args)]); });
    fixed('confirm', function confirm(...args) { return apply(nativeConfirm, window, [tag('c') + text(args)]); });
    fixed('prompt', function prompt(...args) {
      const answer = args.length > 1 ? `${args[1]}` : '';
      return apply(nativePrompt, window, [tag('p') + text(args), answer]);
    });
    fixed('print', function print() { if (apply(nativeConfirm, window, [tag('print')])) apply(nativePrint, window, []); });
  })();
)js";
  return script;
}

std::optional<DialogTag> read_dialog_tag(std::string_view message, std::string_view secret) {
  if (secret.empty() || message.size() < secret.size() + 2 || message.front() != kSeparator) return std::nullopt;
  message.remove_prefix(1);
  if (!message.starts_with(secret) || message.size() == secret.size() || message[secret.size()] != kSeparator) {
    return std::nullopt;
  }
  message.remove_prefix(secret.size() + 1);
  const std::size_t kind_end = message.find(kSeparator);
  if (kind_end == std::string_view::npos) return std::nullopt;
  const auto kind = kind_named(message.substr(0, kind_end));
  if (!kind) return std::nullopt;
  message.remove_prefix(kind_end + 1);
  const std::size_t origin_end = message.find(kSeparator);
  if (origin_end == std::string_view::npos) return std::nullopt;
  return DialogTag{*kind, std::string(message.substr(0, origin_end)), std::string(message.substr(origin_end + 1))};
}

}  // namespace tavoru::page
