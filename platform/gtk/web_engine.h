#pragma once

// The web engine all windows share: one context (schemes, storage, trust)
// and one content manager (the page script).

#include <webkit2/webkit2.h>

#include <string>

#include "platform/api.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/page_bridge.h"
#include "platform/gtk/page_script.h"

namespace tavoru::gtk {

struct WebEngine {
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitUserContentManager> content;

  // A new, floating web view on this engine; with `related`, it shares that
  // view's web process.
  WebKitWebView* new_view(WebKitWebView* related = nullptr) const;
};

struct WebEngineSettings {
  std::string identifier;  // names the engine's storage folders
  PageBridge bridge;
  std::function<std::optional<platform::LocalAsset>(std::string_view path)> local_content;
};

WebEngine create_web_engine(WebEngineSettings settings);

}  // namespace tavoru::gtk
