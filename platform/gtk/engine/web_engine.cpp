#include "platform/gtk/engine/web_engine.h"

#include <utility>

#include "platform/gtk/engine/local_content.h"
#include "platform/gtk/engine/tls_trust.h"

namespace tavoru::gtk {

namespace {

// Sign-ins and site data outlive the process, as in a browser.
GObjectPtr<WebKitWebsiteDataManager> persistent_storage(const std::string& identifier) {
  g_autofree char* data = g_build_filename(g_get_user_data_dir(), identifier.c_str(), "webkit", nullptr);
  g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), identifier.c_str(), "webkit", nullptr);
  g_autofree char* cookies = g_build_filename(data, "cookies.sqlite", nullptr);
  GObjectPtr<WebKitWebsiteDataManager> manager(
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr));
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

WebKitUserContentManager* page_content(const std::string& source) {
  auto* content = webkit_user_content_manager_new();
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  return content;
}

}  // namespace

WebKitWebView* WebEngine::new_view(WebKitWebView* related) const {
  GObjectPtr<WebKitUserContentManager> content(page_content(page_script));
  // A related view takes its context from `related`.
  auto* view = related ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                      "user-content-manager", content.get(), nullptr))
                       : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                                      "user-content-manager", content.get(), nullptr));
  open_page_channel(content.get(), view, channels);
  return view;
}

WebEngine create_web_engine(WebEngineSettings settings) {
  WebEngine engine;
  auto storage = persistent_storage(settings.identifier);
  engine.context.reset(webkit_web_context_new_with_website_data_manager(storage.get()));
  auto bridge = std::make_shared<const PageBridge>(std::move(settings.bridge));
  register_page_bridge(engine.context.get(), bridge);
  engine.channels = std::make_shared<PageChannels>(std::move(bridge));
  register_local_content(engine.context.get(), std::move(settings.local_content));
  trust_development_certificate(engine.context.get());
  engine.page_script = gtk::page_script(settings.page_script);
  return engine;
}

}  // namespace tavoru::gtk
