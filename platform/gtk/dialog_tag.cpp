#include "platform/gtk/dialog_tag.h"

#include <glib.h>

namespace tavoru::gtk {
namespace {

constexpr char kSeparator = '\x1F';

std::optional<TaggedKind> kind_named(std::string_view name) {
  if (name == "a") return TaggedKind::Alert;
  if (name == "c") return TaggedKind::Confirm;
  if (name == "p") return TaggedKind::Prompt;
  if (name == "print") return TaggedKind::Print;
  return std::nullopt;
}

}  // namespace

std::string new_dialog_secret() {
  g_autofree char* first = g_uuid_string_random();
  g_autofree char* second = g_uuid_string_random();
  return std::string(first) + std::string(second);
}

// The secret lives only in the closure; the wrappers' own source names it
// but does not hold it, so reading a wrapper as text reveals nothing.
std::string dialog_wrapper_script(std::string_view secret) {
  std::string script = R"js(
  (() => {
    const secret = ')js";
  script += secret;
  script += R"js(';
    const origin = String(self.origin);
    const tag = (kind) => '\x1F' + secret + '\x1F' + kind + '\x1F' + origin + '\x1F';
    const nativeAlert = window.alert;
    const nativeConfirm = window.confirm;
    const nativePrompt = window.prompt;
    const nativePrint = window.print;
    const text = (args) => (args.length > 0 ? String(args[0]) : '');
    const wrappers = {
      alert: function alert(...args) { nativeAlert.call(window, tag('a') + text(args)); },
      confirm: function confirm(...args) { return nativeConfirm.call(window, tag('c') + text(args)); },
      prompt: function prompt(...args) {
        const answer = args.length > 1 ? String(args[1]) : '';
        return nativePrompt.call(window, tag('p') + text(args), answer);
      },
      print: function print() { if (nativeConfirm.call(window, tag('print'))) nativePrint.call(window); },
    };
    for (const [name, value] of Object.entries(wrappers)) {
      Object.defineProperty(window, name, { value, writable: false, configurable: false, enumerable: true });
    }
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

}  // namespace tavoru::gtk
