#pragma once

// Moves through a view's back/forward list that its top document asked for
// (history.back(), forward(), go()). The engine names nobody for such a move,
// and the request it makes carries the Referer the page first had, so the
// page script tells the bridge's world first, which passes the word on over
// the page channel with the document's origin as the engine gives it. A
// frame of another origin has no way to speak for the top document.

#include <webkit2/webkit2.h>

#include <string>

namespace tavoru::gtk {

// The top document of `view`, at `origin`, is about to move through its history.
void note_history_move(WebKitWebView* view, std::string origin);

// The origin of the document that asked for the move the engine makes now,
// if one asked just before; each word counts for one move. Empty otherwise.
std::string take_history_move(WebKitWebView* view);

}  // namespace tavoru::gtk
