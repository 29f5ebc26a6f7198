#include "platform/gtk/engine/web_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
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

// Applied to the engine's page processes and (checked by the engine only
// once asked to) its network process, which a page can make grow too.
WebKitMemoryPressureSettings* memory_settings(const platform::PageMemoryLimits& limits) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, limits.limit_mib);
  // Each mark must stay below the next one already set: the strict mark
  // goes first, above the default conservative one.
  webkit_memory_pressure_settings_set_strict_threshold(settings, limits.free_all_at);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, limits.free_caches_at);
  webkit_memory_pressure_settings_set_kill_threshold(settings, limits.end_at);
  // The engine's own measure only frees caches in time here: the end is
  // the memory watch's, which looks far more cheaply (ChildProcessMemoryWatch).
  webkit_memory_pressure_settings_set_poll_interval(
      settings, std::chrono::duration<double>(std::max(limits.relieve_every, limits.check_every)).count());
  return settings;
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
  WebKitMemoryPressureSettings* memory =
      settings.page_memory.limit_mib ? memory_settings(settings.page_memory) : nullptr;
  // Network processes take the settings given before their data manager exists.
  if (memory) webkit_website_data_manager_set_memory_pressure_settings(memory);
  auto storage = persistent_storage(settings.identifier);
  engine.context.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", storage.get(),
                                                       "memory-pressure-settings", memory, nullptr)));
  if (memory) webkit_memory_pressure_settings_free(memory);
  if (memory && settings.page_memory.check_every.count() > 0) {
    const double end_at_mib = settings.page_memory.end_at * settings.page_memory.limit_mib;
    engine.memory_watch = std::make_unique<ChildProcessMemoryWatch>(
        static_cast<std::uint64_t>(end_at_mib * 1024 * 1024), settings.page_memory.check_every);
  }
  auto bridge = std::make_shared<const PageBridge>(std::move(settings.bridge));
  register_page_bridge(engine.context.get(), bridge);
  engine.channels = std::make_shared<PageChannels>(std::move(bridge));
  register_local_content(engine.context.get(), std::move(settings.local_content));
  trust_development_certificate(engine.context.get());
  if (!settings.language.empty()) {
    const char* languages[] = {settings.language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(engine.context.get(), languages);
  }
  engine.page_script = gtk::page_script(settings.page_script);
  return engine;
}

}  // namespace tavoru::gtk
