// The program's own local page, loaded in a real web view, reaches the page
// bridge as local content: the engine, not the page, says where a call came
// from. Only the program loads it (a page that tries is refused), so its
// look is checked here too: the dark start page filling the window, in the
// program's language.

#include <gtest/gtest.h>
#include <glib.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/local_content.h"
#include "base/product_version.h"
#include "platform/gtk/module/backend_run.h"
#include "probed_window.h"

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
      (value) => tavoru.invoke('resultado', {value, title: document.title, text: document.body.textContent.trim(),
                                             background: getComputedStyle(document.body).backgroundColor,
                                             fills: document.body.getBoundingClientRect().height === innerHeight,
                                             language: navigator.language}),
      (error) => tavoru.invoke('resultado', {error: String(error)}));
  }
)js";

TEST(LocalPageCalls, LocalPageCallsArriveAsLocalContentFromItsWindow) {
  std::vector<RecordedCall> calls;
  platform::Program program;
  program.identity = {"Tavoru", std::string(base::kVersionText), "app.tavoru.windows.backend-test"};
  program.language = "pt-BR";
  program.local_content = assets::lookup_local_content;
  program.on_page_call = [&calls](platform::App& app, platform::PageCall call) {
    calls.push_back({call.command, call.arguments.json, call.window_label, call.caller});
    if (call.command == "versao_app") {
      call.reply({true, '"' + std::string(base::kVersionText) + '"'});
    } else {
      call.reply({true, "null"});
      app.exit(0);
    }
  };
  program.setup = [](platform::App& app) {
    return backend_testing::open_probed_window(app, "tavoru://localhost/qualquer/caminho", kProbe);
  };

  const base::Result<int> ended = gtk::run_backend(std::move(program), {"local_page_calls_test"}, nullptr);
  ASSERT_TRUE(ended) << "needs a display";
  ASSERT_EQ(*ended, 0) << "the page's calls did not arrive in time";

  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_TRUE(call.caller.local_content) << call.command << " from " << call.caller.origin;
    EXPECT_EQ(call.window_label, "main");
  }
  EXPECT_EQ(calls[0].command, "versao_app");
  EXPECT_EQ(calls[1].command, "resultado");
  // The start page itself, served for a path it has no entry of its own for.
  EXPECT_EQ(calls[1].arguments,
            "{\"value\":\"" + std::string(base::kVersionText) +
                "\",\"title\":\"Tavoru\",\"text\":\"Abrindo o Tavoru\xE2\x80\xA6\","
                "\"background\":\"rgb(11, 12, 14)\",\"fills\":true,\"language\":\"pt-BR\"}");
}

}  // namespace
