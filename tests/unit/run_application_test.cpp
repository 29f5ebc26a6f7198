/*
 * Runs the application's start-up against a fake builder that records each step and keeps the
 * hooks it is given. Tests first call run_application, then use what the builder holds: the
 * configuration, the page call handler and the second-instance hook. When the builder has an
 * application, the setup hook also acts on it, which shows in the windows and the tray. Failures
 * end the process, so they are checked in a child process.
 */
#include "app/run_application.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "app/local_page.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::app {
namespace {

// Anything but a clean exit with code 0.
bool ended_abnormally(int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }

class RunApplication : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path()};
  fake::FakeBuilder builder;

  // Gives the builder an application for setup to act on; tests that need to begin without windows
  // set it back to null.
  void SetUp() override { builder.app = &app; }
};

TEST_F(RunApplication, AssemblesInOrderThenBuildsAndRuns) {
  builder.run_exit_code = 7;
  EXPECT_EQ(run_application(builder), 7);
  // The whole list is compared, so a step that is added, lost or moved fails here; building comes
  // after the hooks are in place, and running comes last.
  EXPECT_EQ(builder.steps, (std::vector<std::string>{"single_instance", "launch_at_login", "notifications",
                                                     "url_opener", "page_call_handler", "setup_hook", "build",
                                                     "run"}));
  ASSERT_TRUE(builder.launch_at_login);
  EXPECT_EQ(builder.launch_at_login->name, "Tavoru");
  EXPECT_EQ(builder.launch_at_login->arguments, std::vector<std::string>{"--minimizado"});

  ASSERT_TRUE(builder.configuration);
  EXPECT_EQ(builder.configuration->identity.product_name, "Tavoru");
  EXPECT_EQ(builder.configuration->identity.version, "2.0.11");
  EXPECT_EQ(builder.configuration->identity.identifier, "app.tavoru.windows");
  ASSERT_TRUE(builder.configuration->local_content);
  const auto page = builder.configuration->local_content("/index.html");
  ASSERT_TRUE(page);
  // The local content hook must answer the start page's path with the very bytes of the built-in
  // page.
  EXPECT_EQ(page->bytes, start_page_html());
}

TEST_F(RunApplication, TheSetupHookBringsUpTheWindowsAndTheTray) {
  run_application(builder);
  EXPECT_NE(app.fake_window("main"), nullptr);
  EXPECT_TRUE(app.tray);
  EXPECT_EQ(app.launch_at_login_enabled, 1);
}

TEST_F(RunApplication, PageCallsPassThePermissionCheckFirst) {
  // Without an application in the builder, setup brings up no window, and the handler is called
  // directly below.
  builder.app = nullptr;
  run_application(builder);
  ASSERT_TRUE(builder.page_call_handler);
  const auto granted = fake::call_page(app, builder.page_call_handler, "versao_app", "{}");
  EXPECT_EQ(granted.count, 1);
  EXPECT_EQ(granted.reply.json, "\"2.0.11\"");
  // The same command comes from a page of another origin; it must still get exactly one reply, an
  // error, so that the caller is not left waiting.
  const auto refused = fake::call_page(app, builder.page_call_handler, "versao_app", "{}", "main",
                                       {false, "https://outro.example"});
  EXPECT_EQ(refused.count, 1);
  EXPECT_FALSE(refused.reply.ok);
  EXPECT_EQ(refused.reply.json, "\"Command versao_app not allowed by ACL\"");
}

TEST_F(RunApplication, ALaterStartShowsTheMainWindowWhateverItsArguments) {
  // Keeps setup from creating the main window, so the first call of the hook below has to create
  // it.
  builder.app = nullptr;
  run_application(builder);
  ASSERT_TRUE(builder.on_second_instance);

  builder.on_second_instance(app, {"tavoru", "--minimizado"}, "/tmp");  // none yet: created, visible
  ASSERT_NE(app.fake_window("main"), nullptr);
  EXPECT_TRUE(app.fake_window("main")->visible);

  app.fake_window("main")->hide().drop();
  app.fake_window("main")->minimized = true;
  // Cleared after hiding, so the list below holds only what the second start did.
  app.calls.clear();
  builder.on_second_instance(app, {"tavoru", "--minimizado"}, "C:\\");
  // The window is restored before it is shown and focused, and the minimized marker among the
  // arguments does not keep it hidden.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window main unminimize", "window main show", "window main focus"}));
  EXPECT_TRUE(app.fake_window("main")->visible);
}

TEST_F(RunApplication, ABuildFailureStopsAtOnceWithTheReport) {
  builder.build_error = "plug-in single-instance failed";
  // The pattern is anchored at both ends, so the report must be the entire error output, with one
  // newline at its end.
  EXPECT_EXIT(run_application(builder), ended_abnormally, "^erro ao iniciar o Tavoru: plug-in single-instance failed\n$");
}

TEST(FatalStop, WritesTheReportAndEnds) {
  EXPECT_EXIT(fatal_stop("falha: sem recursos"), ended_abnormally, "^falha: sem recursos\n$");
}

}  // namespace
}  // namespace tavoru::app
