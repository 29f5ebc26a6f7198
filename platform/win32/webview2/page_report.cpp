#include "platform/win32/webview2/page_report.h"

#include <nlohmann/json.hpp>

namespace tavoru::win32::webview2 {
namespace {

constexpr const char* kDocumentTag = "tavoruDocument";
constexpr const char* kHistoryTag = "tavoruHistory";
constexpr const char* kHeardTag = "tavoruHistoryHeard";
constexpr const char* kDownloadTag = "tavoruDownload";

// The top document reports its sender first of all. A history move waits
// for the backend to have heard of it: the engine's navigation event and the
// message travel apart, and the move must not overtake its word. A move of
// none (go(0), a reload) needs no word.
constexpr std::string_view kScript = R"js(
  if (post) {
    if (window.top === window) {
      post({ tavoruDocument: String(document.referrer) });
      const waitingMoves = new Map();
      let nextMove = 1;
      channel.addEventListener('message', (event) => {
        const heard = event.data;
        if (!heard || typeof heard !== 'object' || !waitingMoves.has(heard.tavoruHistoryHeard)) return;
        const go = waitingMoves.get(heard.tavoruHistoryHeard);
        waitingMoves.delete(heard.tavoruHistoryHeard);
        go();
      });
      for (const name of ['back', 'forward', 'go']) {
        const move = History.prototype[name];
        const said = {
          [name](...args) {
            if (name === 'go' && !Number(args[0])) return move.apply(this, args);
            const id = nextMove++;
            waitingMoves.set(id, () => move.apply(this, args));
            post({ tavoruHistory: id });
          },
        };
        Object.defineProperty(History.prototype, name,
                              { value: said[name], writable: true, configurable: true, enumerable: true });
      }
    }
    // Clicks the page's own scripts make count as well: the document that
    // makes one is the one asking.
    const closest = Element.prototype.closest;
    window.addEventListener('click', (event) => {
      const target = event.target;
      if (!(target instanceof Element)) return;
      const link = closest.call(target, 'a[download], area[download]');
      if (link && link.href) post({ tavoruDownload: String(link.href) });
    }, true);
  }
)js";

}  // namespace

std::optional<PageReport> parse_page_report(std::string_view json) {
  const auto message = nlohmann::json::parse(json, nullptr, false);
  if (!message.is_object() || message.size() != 1) return std::nullopt;
  const std::string& tag = message.begin().key();
  const auto& value = message.begin().value();
  if (tag == kDocumentTag && value.is_string()) {
    return PageReport{PageReport::Kind::DocumentSender, value.get<std::string>(), 0};
  }
  if (tag == kDownloadTag && value.is_string()) {
    return PageReport{PageReport::Kind::DownloadClick, value.get<std::string>(), 0};
  }
  if (tag == kHistoryTag && value.is_number_unsigned()) {
    return PageReport{PageReport::Kind::HistoryMove, {}, value.get<std::uint64_t>()};
  }
  return std::nullopt;
}

std::string history_move_heard(std::uint64_t move) { return nlohmann::json{{kHeardTag, move}}.dump(); }

std::string_view page_report_script() { return kScript; }

}  // namespace tavoru::win32::webview2
