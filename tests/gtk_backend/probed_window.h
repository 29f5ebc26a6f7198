#pragma once

// The main window of a backend test: opened on a local address, with a probe
// script evaluated in it every 100 ms (the script itself starts its calls
// once), and the run ended with 1 if the page has not ended it within 30 s.

#include <glib.h>

#include <memory>
#include <string>

#include "platform/api.h"

namespace tavoru::backend_testing {

inline base::Status open_probed_window(platform::App& app, std::string url, const char* probe) {
  platform::WindowSettings settings;
  settings.label = "main";
  settings.url = std::move(url);
  settings.title = "Tavoru";
  auto built = app.build_window(std::move(settings));
  if (!built) return built.status();
  struct Probing {
    std::shared_ptr<platform::Window> window;
    const char* probe;
  };
  g_timeout_add_full(G_PRIORITY_DEFAULT, 100, [](gpointer data) -> gboolean {
    const auto& probing = *static_cast<Probing*>(data);
    probing.window->eval(probing.probe).drop();
    return G_SOURCE_CONTINUE;
  }, new Probing{built.value(), probe}, [](gpointer data) { delete static_cast<Probing*>(data); });
  g_timeout_add_seconds(30, [](gpointer data) -> gboolean {
    static_cast<platform::App*>(data)->exit(1);
    return G_SOURCE_REMOVE;
  }, &app);
  return base::Status::success();
}

}  // namespace tavoru::backend_testing
