/*
 * Checks the program description that run_program hands to a platform backend, and the callbacks
 * inside it. The fake backend keeps the description, so a test runs the program first and then
 * calls the callbacks through handed() as a real backend would. If the backend is given an
 * application, setup runs on it during the run; otherwise the tests begin with no windows. Start
 * failures end the process and are therefore checked in a child process.
 */
#include "assembly/run_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "assets/local_content.h"
#include "base/product_version.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::assembly {
namespace {

// Anything but a clean exit with code 0.
bool ended_abnormally(int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }

class RunProgram : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path()};
  fake::FakeBackend backend;

  // The program as the backend was handed it.
  const platform::Program& handed() {
    EXPECT_TRUE(backend.program);
    return *backend.program;
  }
};

TEST_F(RunProgram, HandsTheWholeProgramOverAndReturnsItsExitCode) {
  backend.exit_code = 7;
  // The backend's exit code must come back unchanged; 7 is neither success nor the usual failure
  // code, so a fixed result would be noticed.
  EXPECT_EQ(run_program(backend), 7);
  const platform::Program& program = handed();
  EXPECT_EQ(program.identity.product_name, "Tavoru");
  EXPECT_EQ(program.identity.version, base::kVersionText);
  EXPECT_EQ(program.identity.identifier, "app.tavoru.windows");
  EXPECT_EQ(program.identity.program_name, "tavoru");
  EXPECT_EQ(program.language, "pt-BR");
  EXPECT_EQ(program.launch_at_login.name, "Tavoru");
  EXPECT_EQ(program.launch_at_login.arguments, std::vector<std::string>{"--minimizado"});
  EXPECT_TRUE(program.on_second_instance);
  EXPECT_TRUE(program.on_page_call);
  EXPECT_EQ(program.page_app.size(), 3u);
  EXPECT_TRUE(program.setup);
  ASSERT_TRUE(program.local_content);
  const auto page = program.local_content("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->bytes, assets::start_page_html());
}

TEST_F(RunProgram, TheSetupBringsUpTheWindowsAndTheTray) {
  // Set before the run, because setup is carried out on this application while run_program is
  // working.
  backend.app = &app;
  run_program(backend);
  EXPECT_NE(app.fake_window("main"), nullptr);
  EXPECT_TRUE(app.tray);
  EXPECT_EQ(app.launch_at_login_enabled, 1);
}

TEST_F(RunProgram, PageCallsPassThePermissionCheckFirst) {
  run_program(backend);
  const auto& handler = handed().on_page_call;
  const auto granted = fake::call_page(app, handler, "versao_app", "{}");
  EXPECT_EQ(granted.count, 1);
  // The reply is JSON, so the version text arrives inside double quotes.
  EXPECT_EQ(granted.reply.json, "\"" + std::string(base::kVersionText) + "\"");
  // A call from another origin is refused by the handler itself, so a backend can pass on calls
  // without checking them first, and the caller still gets one reply.
  const auto refused = fake::call_page(app, handler, "versao_app", "{}", "main", {false, "https://outro.example"});
  EXPECT_EQ(refused.count, 1);
  EXPECT_FALSE(refused.reply.ok);
  EXPECT_EQ(refused.reply.json, "\"Command versao_app not allowed by ACL\"");
}

TEST_F(RunProgram, ALaterStartShowsTheMainWindowWhateverItsArguments) {
  run_program(backend);
  // The hook is called twice: once with no window, which it must create, and once with a hidden
  // and minimized one, which it must bring back.
  const auto& on_second_instance = handed().on_second_instance;

  on_second_instance(app, {"tavoru", "--minimizado"}, "/tmp");  // none yet: created, visible
  ASSERT_NE(app.fake_window("main"), nullptr);
  EXPECT_TRUE(app.fake_window("main")->visible);

  app.fake_window("main")->hide().drop();
  app.fake_window("main")->minimized = true;
  // Forgets the calls made so far, hiding included, so only those of the second start are
  // compared.
  app.calls.clear();
  on_second_instance(app, {"tavoru", "--minimizado"}, "C:\\");
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window main unminimize", "window main show", "window main focus"}));
  EXPECT_TRUE(app.fake_window("main")->visible);
}

TEST_F(RunProgram, AClickOnANoticeShowsTheMainWindow) {
  run_program(backend);
  // A click on a notice takes the same path as a later start: create the main window if there is
  // none, else restore, show and focus it.
  const auto& on_click = handed().on_notification_click;
  ASSERT_TRUE(on_click);
  on_click(app);  // none yet: created, visible
  ASSERT_NE(app.fake_window("main"), nullptr);
  EXPECT_TRUE(app.fake_window("main")->visible);

  app.fake_window("main")->hide().drop();
  app.calls.clear();
  on_click(app);
  // The restore is requested even though this window was only hidden, not minimized.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window main unminimize", "window main show", "window main focus"}));
}

TEST_F(RunProgram, AStartFailureStopsAtOnceWithTheReport) {
  backend.start_error = "cannot open the display";
  // The child process must write the backend's own error behind the fixed Portuguese opening, and
  // nothing else, before it ends.
  EXPECT_EXIT(run_program(backend), ended_abnormally, "^erro ao iniciar o Tavoru: cannot open the display\n$");
}

TEST_F(RunProgram, AMissingWebEngineIsExplainedInPortugueseWithWhereToGetIt) {
  run_program(backend);
  ASSERT_TRUE(handed().describe_missing_engine);
  // The engine's name and download address come from the caller, so the text itself is not tied to
  // one web engine.
  const std::string text = handed().describe_missing_engine({"Motor Web X", "https://exemplo.test/baixar"});
  EXPECT_EQ(text,
            "o Motor Web X é necessário para usar o Tavoru e não foi encontrado neste computador (ou está "
            "desatualizado). Baixe-o em https://exemplo.test/baixar, instale-o e abra o Tavoru de novo.");
}

TEST(EndProcessNow, EndsWithTheCode) {
  // The empty pattern accepts whatever is written to the error output; only the exit code matters
  // here.
  EXPECT_EXIT(end_process_now(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace tavoru::assembly
