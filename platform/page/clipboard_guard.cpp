#include "platform/page/clipboard_guard.h"

#include "platform/page/script_string.h"

namespace tavoru::page {

// Installed before any of the frame's scripts run, and fixed: the frame can
// neither put the originals back nor reach them. What the user copies by
// hand still goes to the clipboard as selected; only the frame's own copy
// and cut handlers, which could swap it for other text, are not called.
std::string clipboard_guard_script(const std::vector<std::string>& origins) {
  std::string list;
  for (const auto& origin : origins) list += (list.empty() ? "" : ", ") + script_string(origin);
  std::string script = R"js(
  (() => {
    if ([)js";
  script += list;
  script += R"js(].includes(self.origin)) return;
    const define = Object.defineProperty;
    const apply = Reflect.apply;
    const NativePromise = Promise;
    const Refusal = DOMException;
    const lower = String.prototype.toLowerCase;
    const fixed = (target, name, value) => define(target, name, { value, writable: false, configurable: false });
    if (self.Clipboard) {
      for (const name of ['write', 'writeText']) {
        if (!(name in Clipboard.prototype)) continue;
        fixed(Clipboard.prototype, name, function () {
          return NativePromise.reject(new Refusal('Write permission denied.', 'NotAllowedError'));
        });
      }
    }
    const nativeExecCommand = Document.prototype.execCommand;
    fixed(Document.prototype, 'execCommand', function execCommand(command, ...rest) {
      const name = apply(lower, `${command}`, []);
      if (name === 'copy' || name === 'cut') return false;
      return apply(nativeExecCommand, this, [command, ...rest]);
    });
    for (const type of ['copy', 'cut']) window.addEventListener(type, (event) => event.stopImmediatePropagation(), true);
  })();
)js";
  return script;
}

}  // namespace tavoru::page
