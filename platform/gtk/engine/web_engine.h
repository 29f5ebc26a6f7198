#pragma once

// The web engine all windows share: one context (schemes, storage, trust)
// and the page bridge; each view has a content manager of its own (the page
// script and that view's page-call channel).

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/api.h"
#include "platform/gtk/support/gobject_ptr.h"
#include "platform/gtk/engine/child_process_memory_watch.h"
#include "platform/gtk/engine/page_bridge.h"
#include "platform/gtk/engine/page_channel.h"
#include "platform/gtk/engine/page_script.h"

namespace tavoru::gtk {

struct WebEngine {
  GObjectPtr<WebKitWebContext> context;
  std::shared_ptr<PageChannels> channels;
  std::string page_script;  // the script every view's frames get
  std::unique_ptr<ChildProcessMemoryWatch> memory_watch;  // while page memory is limited

  // A new, floating web view on this engine with a page-call channel of its
  // own; with `related`, it shares that view's web process.
  WebKitWebView* new_view(WebKitWebView* related = nullptr) const;
};

struct WebEngineSettings {
  std::string identifier;  // names the engine's storage folders
  std::string language;    // BCP 47; empty: the system's
  PageBridge bridge;
  PageScriptOptions page_script;
  std::function<std::optional<platform::LocalAsset>(std::string_view path)> local_content;
  platform::PageMemoryLimits page_memory;
};

WebEngine create_web_engine(WebEngineSettings settings);

}  // namespace tavoru::gtk
