/*
 * Builds the JavaScript that carries a page's calls to the program and the replies back.
 * page_script() writes the endpoint and event names as constants, appends kBridge, which reads
 * them, and hands this transport to page::page_script() with the app methods and any dialog or
 * clipboard additions. In the script, invoke() sends bytes through overScheme() and other
 * arguments through overChannel(), which turns to overScheme() when its event comes back
 * uncancelled. Either way settle() makes the reply a value or a thrown error.
 */
#include "platform/gtk/engine/page_script.h"

#include <string_view>

#include "platform/gtk/engine/page_channel.h"
#include "platform/gtk/engine/schemes.h"
#include "platform/page/clipboard_guard.h"
#include "platform/page/dialog_tag.h"
#include "platform/page/page_script.h"
#include "platform/page/script_string.h"

namespace tavoru::gtk {

namespace {

// The page may replace fetch, JSON, events and friends later on: the bridge
// keeps the originals it found at document start. A call with JSON
// arguments goes to the bridge's own script world as an event on this
// document; one the world does not take (raw bytes, or a document whose
// listeners were erased) goes over the bridge scheme.
constexpr std::string_view kBridge = R"js(
  const originalFetch = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const NativePromise = Promise;
  const CallEvent = CustomEvent;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const unlisten = EventTarget.prototype.removeEventListener;
  const detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  const root = document;
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  const describe = (error) => (error && error.message !== undefined ? String(error.message) : String(error));
  const settle = (reply) => {
    if (reply && reply.ok === true) return reply.value;
    throw reply ? reply.error : 'invalid reply';
  };

  // Each call listens for its own reply: a listener added once could be
  // erased with the document's (document.open()).
  let lastCall = 0;
  const overChannel = (command, path, body) => new NativePromise((resolve, reject) => {
    const id = ++lastCall;
    const onReply = (event) => {
      let pair;
      try {
        pair = parse(detailOf.call(event));
      } catch (error) {
        return;
      }
      if (pair[0] !== id) return;
      unlisten.call(root, replyEvent, onReply);
      try {
        resolve(settle(parse(pair[1])));
      } catch (error) {
        reject(error);
      }
    };
    listen.call(root, replyEvent, onReply);
    const call = new CallEvent(callEvent, { detail: stringify({ id, command, args: body }), cancelable: true });
    if (dispatch.call(root, call)) {
      unlisten.call(root, replyEvent, onReply);
      resolve(overScheme(path, body, false));
    }
  });

  const overScheme = (path, body, raw) => {
    const url = endpoint + path + (raw ? '?' + bytesQuery : '');
    const init = { method: 'POST', body, cache: 'no-store', credentials: 'omit', mode: 'cors' };
    if (!raw) init.headers = { 'Content-Type': 'text/plain;charset=UTF-8' };
    return originalFetch(url, init).then((response) => response.json().then(settle), (error) => { throw describe(error); });
  };

  const invoke = (command, args = {}) => {
    try {
      const name = String(command);
      // Both ways refuse a name that is no well-formed text alike.
      const path = encode(name);
      if (isBytes(args)) return overScheme(path, args, true);
      let body = stringify(args);
      if (body === undefined) body = 'null';
      return overChannel(name, path, body);
    } catch (error) {
      return NativePromise.reject(describe(error));
    }
  };

  // The top document says so before it moves through the window's history,
  // so that the program can tell its moves from a frame's.
  if (window.top === window) {
    const HistoryEvent = Event;
    for (const name of ['back', 'forward', 'go']) {
      const move = History.prototype[name];
      const said = {
        [name](...args) {
          dispatch.call(root, new HistoryEvent(historyEvent));
          return move.apply(this, args);
        },
      };
      Object.defineProperty(History.prototype, name,
                            { value: said[name], writable: true, configurable: true, enumerable: true });
    }
  }
)js";

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a literal
// + std::string inlined at -O3.
void add_constant(std::string& script, std::string_view name, std::string_view value) {
  script += "  const ";
  script += name;
  script += " = ";
  // No quotes are added around the value here, so the literal has to come complete from
  // script_string(). The name goes in unescaped and must be a plain JavaScript identifier.
  script += page::script_string(value);
  script += ";\n";
}

}  // namespace

// The options end up as text in the result, so a later change to them reaches a page only through
// a newly built script.
std::string page_script(const PageScriptOptions& options) {
  page::PageScriptParts parts;
  // These names must match the ones kBridge uses: overScheme() reads endpoint and bytesQuery,
  // overChannel() reads callEvent and replyEvent, and the wrapped History methods read
  // historyEvent. The C++ compiler cannot see a mismatch; it shows as a ReferenceError once the
  // function using the name runs.
  add_constant(parts.transport, "endpoint", kBridgeEndpoint);
  add_constant(parts.transport, "bytesQuery", kBridgeBytesQuery);
  add_constant(parts.transport, "callEvent", kCallEvent);
  add_constant(parts.transport, "replyEvent", kReplyEvent);
  add_constant(parts.transport, "historyEvent", kHistoryEvent);
  // Appended, so the constants stay in front. Both share one scope: a constant named like one
  // declared in kBridge, say parse, would be a redeclaration, a syntax error that keeps the whole
  // script from running.
  parts.transport += kBridge;
  parts.app_methods = options.app_methods;
  // With an empty secret, dialog_origins is ignored and no wrapper is added. PageWatch reads tags
  // with the secret given to its constructor, so both must receive the same one.
  if (!options.dialog_secret.empty()) {
    parts.additions = page::dialog_wrapper_script(options.dialog_secret, options.dialog_origins,
                                                  page::ForeignPrint::AsTheEngineDoes);
  }
  // Added behind the dialog wrapper, if there is one; a plain assignment would drop it.
  if (!options.clipboard_origins.empty()) parts.additions += page::clipboard_guard_script(options.clipboard_origins);
  return page::page_script(parts);
}

}  // namespace tavoru::gtk
