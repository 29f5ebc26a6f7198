#pragma once

// Page calls as script messages, the quick way in for calls with JSON
// arguments. The page's script hands a call, as an event on its own
// document, to the bridge's script in a script world of its own, which the
// page can neither reach nor change; that script adds the frame's origin as
// the engine tells it and posts the call on the channel of the one view the
// content manager belongs to, so the window comes from the engine too. Calls
// the channel does not take (raw bytes, a document whose listeners were
// erased) go over the bridge scheme instead.

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gtk/engine/page_bridge.h"

namespace tavoru::gtk {

// The bridge's script world: the page has no way into it.
inline constexpr const char* kBridgeWorld = "tavoru-bridge";

// The events between the page's script and the bridge world's script.
inline constexpr std::string_view kCallEvent = "tavoru-call";
inline constexpr std::string_view kReplyEvent = "tavoru-reply";
// The page's script tells the bridge's world that the top document is about
// to move through the window's history (history_moves.h).
inline constexpr std::string_view kHistoryEvent = "tavoru-history";

// The channels of all views, each known by a random token that only the
// view's own top documents hold. The engine may deliver a message on another
// view's channel (a pop-up shares its opener's): the token says whose it is.
struct PageChannels {
  explicit PageChannels(std::shared_ptr<const PageBridge> page_bridge) : bridge(std::move(page_bridge)) {}
  std::shared_ptr<const PageBridge> bridge;
  std::map<std::string, WebKitWebView**, std::less<>> views;  // token -> the channel's weak view
};

// Opens the channel of `view`, whose content manager `content` is its own.
void open_page_channel(WebKitUserContentManager* content, WebKitWebView* view,
                       const std::shared_ptr<PageChannels>& channels);

}  // namespace tavoru::gtk
