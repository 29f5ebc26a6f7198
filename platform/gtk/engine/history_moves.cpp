#include "platform/gtk/engine/history_moves.h"

#include <chrono>

namespace tavoru::gtk {
namespace {

constexpr const char* kKey = "tavoru-history-move";
// The move follows the word at once (the engine queues it behind the
// message); an old word is no one's for a later move.
constexpr std::chrono::seconds kFresh{2};

struct AskedMove {
  std::string origin;
  std::chrono::steady_clock::time_point at;
};

}  // namespace

void note_history_move(WebKitWebView* view, std::string origin) {
  auto* asked = new AskedMove{std::move(origin), std::chrono::steady_clock::now()};
  g_object_set_data_full(G_OBJECT(view), kKey, asked, [](gpointer data) { delete static_cast<AskedMove*>(data); });
}

std::string take_history_move(WebKitWebView* view) {
  auto* asked = static_cast<AskedMove*>(g_object_steal_data(G_OBJECT(view), kKey));
  if (!asked) return {};
  std::string origin = std::chrono::steady_clock::now() - asked->at <= kFresh ? std::move(asked->origin) : "";
  delete asked;
  return origin;
}

}  // namespace tavoru::gtk
