#pragma once

// Page calls over the bridge scheme: those with raw bytes, those from frames
// and any other the page channel (page_channel.h) does not take. The calling
// window and the calling frame's origin come from the engine (the request's
// web view and its Origin header), never from what the page sends.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/api.h"

namespace tavoru::gtk {

struct PageBridge {
  // The label of the window showing `view`; empty when it is none of ours.
  std::function<std::string(WebKitWebView* view)> window_label_of;
  // Receives each call; the call's reply finishes the request, now or later.
  std::function<void(platform::PageCall call)> deliver;
  // Checked before a call's body is read.
  platform::PageCallAdmission admission;
};

void register_page_bridge(WebKitWebContext* context, std::shared_ptr<const PageBridge> bridge);

}  // namespace tavoru::gtk
