// The program's own local page, loaded in a real web view, reaches the page
// bridge as local content: the engine, not the page, says where a call came
// from.

#include <gtest/gtest.h>
#include <glib.h>

#include <memory>
#include <string>
#include <vector>

#include "app/local_page.h"
#include "platform/gtk/backend_builder.h"

namespace {

using namespace tavoru;

struct RecordedCall {
  std::string command;
  std::string arguments;
  std::string window_label;
  platform::CallerFrame caller;
};

// Runs in the page until its first call has gone out.
constexpr const char* kProbe = R"js(
  if (window.tavoru && !window.probeStarted) {
    window.probeStarted = true;
    tavoru.invoke('versao_app').then(
      (value) => tavoru.invoke('resultado', {value, title: document.title, text: document.body.textContent.trim()}),
      (error) => tavoru.invoke('resultado', {error: String(error)}));
  }
)js";

struct Probe {
  std::vector<RecordedCall> calls;
  std::shared_ptr<platform::Window> window;
  platform::App* app = nullptr;
};

TEST(LocalPageCalls, LocalPageCallsArriveAsLocalContentFromItsWindow) {
  Probe probe;
  gtk::BackendBuilder builder({"local_page_calls_test"}, nullptr);
  builder.set_page_call_handler([&probe](platform::App& app, platform::PageCall call) {
    probe.calls.push_back({call.command, call.arguments.json, call.window_label, call.caller});
    if (call.command == "versao_app") {
      call.reply({true, "\"2.0.11\""});
    } else {
      call.reply({true, "null"});
      app.exit(0);
    }
  });
  builder.set_setup_hook([&probe](platform::App& app) {
    probe.app = &app;
    platform::WindowSettings settings;
    settings.label = "main";
    settings.url = "tavoru://localhost/qualquer/caminho";
    settings.title = "Tavoru";
    auto built = app.build_window(std::move(settings));
    if (!built) return built.status();
    probe.window = built.value();
    g_timeout_add(100, [](gpointer data) -> gboolean {
      static_cast<Probe*>(data)->window->eval(kProbe).drop();
      return G_SOURCE_CONTINUE;
    }, &probe);
    g_timeout_add_seconds(30, [](gpointer data) -> gboolean {
      static_cast<Probe*>(data)->app->exit(1);
      return G_SOURCE_REMOVE;
    }, &probe);
    return platform::Status::success();
  });

  platform::AppConfiguration configuration;
  configuration.identity = {"Tavoru", "2.0.11", "app.tavoru.windows.backend-test"};
  configuration.local_content = app::lookup_local_content;
  ASSERT_TRUE(builder.build(std::move(configuration))) << "needs a display";
  ASSERT_EQ(builder.run(), 0) << "the page's calls did not arrive in time";

  ASSERT_EQ(probe.calls.size(), 2u);
  for (const auto& call : probe.calls) {
    EXPECT_TRUE(call.caller.local_content) << call.command << " from " << call.caller.origin;
    EXPECT_EQ(call.window_label, "main");
  }
  EXPECT_EQ(probe.calls[0].command, "versao_app");
  EXPECT_EQ(probe.calls[1].command, "resultado");
  // The start page itself, served for a path it has no entry of its own for.
  EXPECT_EQ(probe.calls[1].arguments,
            "{\"value\":\"2.0.11\",\"title\":\"Tavoru\",\"text\":\"Abrindo o Tavoru\xE2\x80\xA6\"}");
}

}  // namespace
