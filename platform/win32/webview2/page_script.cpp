#include "platform/win32/webview2/page_script.h"

#include <utility>

#include "platform/page/page_script.h"
#include "platform/win32/webview2/page_report.h"

namespace tavoru::win32::webview2 {

namespace {

// The page may replace JSON and friends later on: the bridge keeps what it
// found at document start. Replies name the call they settle; the backend
// posts each one to the frame that asked only.
constexpr const char* kBridge = R"js(
  const channel = window.chrome && window.chrome.webview;
  const post = channel ? channel.postMessage.bind(channel) : null;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  const describe = (error) => (error && error.message !== undefined ? String(error.message) : String(error));
  const pending = new Map();
  let nextCall = 1;

  if (channel) {
    channel.addEventListener('message', (event) => {
      const reply = event.data;
      if (!reply || typeof reply !== 'object' || !pending.has(reply.tavoruReply)) return;
      const settle = pending.get(reply.tavoruReply);
      pending.delete(reply.tavoruReply);
      settle(reply);
    });
  }

  const invoke = (command, args = {}) => {
    if (!post) return Promise.reject('page bridge unavailable');
    const id = nextCall++;
    const message = { tavoruCall: id, command: String(command) };
    try {
      if (isBytes(args)) {
        message.bytes = true;
      } else {
        const text = stringify(args);
        message.args = text === undefined ? null : parse(text);
      }
    } catch (error) {
      return Promise.reject(describe(error));
    }
    return new Promise((resolve, reject) => {
      pending.set(id, (reply) => (reply.ok === true ? resolve(reply.value) : reject(reply.value)));
      try {
        post(message);
      } catch (error) {
        pending.delete(id);
        reject(describe(error));
      }
    });
  };
)js";

}  // namespace

std::string page_script(const std::vector<platform::PageAppMethod>& app_methods) {
  std::string transport = kBridge;
  transport += page_report_script();
  return page::page_script({.transport = std::move(transport), .app_methods = app_methods, .additions = {}});
}

}  // namespace tavoru::win32::webview2
