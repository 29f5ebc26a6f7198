// The page's `tavoru.app` object on the real engine: its methods are the ones
// the program names, each calling its command, whatever characters the names
// hold; the backend adds none of its own.

#include <gtest/gtest.h>
#include <glib.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/local_content.h"
#include "base/product_version.h"
#include "platform/gtk/module/backend_run.h"
#include "probed_window.h"
#include "platform/page/popup_label.h"

namespace {

using namespace tavoru;

// Runs in the page until its first call has gone out.
constexpr const char* kProbe = R"js(
  if (window.tavoru && !window.probeStarted) {
    window.probeStarted = true;
    const app = tavoru.app;
    Promise.all([app.nome(), app["it's \\ <odd>"]()]).then(
      (values) => tavoru.invoke('resultado', {values, methods: Object.keys(app), frozen: Object.isFrozen(app)}),
      (error) => tavoru.invoke('resultado', {error: String(error)}));
  }
)js";

struct Probe {
  std::vector<std::string> commands;
  std::string result;
};

TEST(PageApp, TheAppObjectHoldsTheProgramsMethodsAndCallsTheirCommands) {
  Probe probe;
  platform::Program program;
  program.identity = {"Tavoru", std::string(base::kVersionText), "app.tavoru.windows.page-app-test"};
  program.local_content = assets::lookup_local_content;
  program.page_app = {{"nome", "app:nome"}, {"it's \\ <odd>", "it's 'quoted' \\ command"}};
  program.on_page_call = [&probe](platform::App& app, platform::PageCall call) {
    probe.commands.push_back(call.command);
    if (call.command == "resultado") {
      probe.result = call.arguments.json;
      call.reply({true, "null"});
      app.exit(0);
      return;
    }
    call.reply({true, '"' + std::to_string(probe.commands.size()) + '"'});
  };
  program.setup = [](platform::App& app) {
    return backend_testing::open_probed_window(app, "tavoru://localhost/", kProbe);
  };

  const base::Result<int> ended = gtk::run_backend(std::move(program), {"page_app_test"}, nullptr);
  ASSERT_TRUE(ended) << "needs a display";
  ASSERT_EQ(*ended, 0) << "the page's calls did not arrive in time";

  EXPECT_EQ(probe.commands, (std::vector<std::string>{"app:nome", "it's 'quoted' \\ command", "resultado"}));
  EXPECT_EQ(probe.result, R"({"values":["1","2"],"methods":["nome","it's \\ <odd>"],"frozen":true})");
}

TEST(PopupLabel, TheNextLabelNoWindowHolds) {
  unsigned opened = 0;
  const auto taken = [](std::string_view label) { return label == "popup-1" || label == "popup-2"; };
  EXPECT_EQ(page::free_popup_label(opened, taken), "popup-3");
  EXPECT_EQ(page::free_popup_label(opened, taken), "popup-4");
  EXPECT_EQ(opened, 4u);
}

}  // namespace
