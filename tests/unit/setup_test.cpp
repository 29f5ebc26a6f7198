/*
 * Checks the work done at each start: launch at login on the first one, then the main window, the
 * widget window if a code is stored, and the tray. Tests prepare state files, arguments and
 * failures on the fake application, run setup, and compare the recorded calls. Whether a start is
 * the first is decided by autostart.txt alone. A failure in one step must not stop the later ones,
 * so setup reports success in these tests even then.
 */
#include "assembly/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fake/stored_state.h"

namespace tavoru::assembly {
namespace {

namespace fs = std::filesystem;

class Setup : public fake::StoredStateTest {
 protected:
  // The assertion leaves only this helper when it fails, and the calling test goes on; the failure
  // is still reported.
  void run() { ASSERT_TRUE(run_setup(app).ok()); }
};

TEST_F(Setup, FirstStartEnablesLaunchAtLoginAndRecordsIt) {
  run();
  EXPECT_EQ(app.launch_at_login_enabled, 1);
  EXPECT_EQ(stored("autostart.txt"), "1");
  // No widget code is stored, so no widget window appears between the main window and the tray.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"enable_launch_at_login", "build_window main", "window main listen",
                                                 "build_tray"}));

  // The next start finds the record and leaves launch at login as it is.
  app.windows.clear();
  // Windows and calls are cleared but the files stay, which is what a new start of the program
  // finds.
  app.calls.clear();
  run();
  EXPECT_EQ(app.launch_at_login_enabled, 1);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"build_window main", "window main listen", "build_tray"}));
}

TEST_F(Setup, AnyNonBlankRecordCountsAsDone) {
  // Even "0" and "desligado" count: the record only says that a first start took place, not
  // whether launch at login is wanted.
  for (const std::string record : {"0", "1", " 1 \n", "sim", "desligado"}) {
    store("autostart.txt", record);
    app.windows.clear();
    run();
    EXPECT_EQ(app.launch_at_login_enabled, 0) << record;
    EXPECT_EQ(stored("autostart.txt"), record);
  }
}

TEST_F(Setup, ABlankOrUnreadableRecordCountsAsAFirstStart) {
  for (const std::string& record : {std::string(), std::string(" \r\n"), std::string("\xFF")}) {
    store("autostart.txt", record);
    app.windows.clear();
    // Reset in each round, since the round before has set it to 1 and would hide a missing call.
    app.launch_at_login_enabled = 0;
    run();
    EXPECT_EQ(app.launch_at_login_enabled, 1);
    EXPECT_EQ(stored("autostart.txt"), "1");
  }
}

TEST_F(Setup, ARecordTooLargeToReadCountsAsDone) {
  // Not the program's writing, but a start was recorded: the user's choice
  // about launch at login stands.
  const std::string record((1 << 20) + 1, '1');
  // One byte more than 1 MiB, 1048577 in all, is just over what a state file may hold to be read.
  store("autostart.txt", record);
  run();
  EXPECT_EQ(app.launch_at_login_enabled, 0);
  EXPECT_EQ(stored("autostart.txt"), record);
}

TEST_F(Setup, TheRecordIsWrittenEvenWhenEnablingFails) {
  app.fail_launch_at_login = true;
  run();
  // The failed attempt is recorded too, so the next start does not try to enable it again.
  EXPECT_EQ(stored("autostart.txt"), "1");
  ASSERT_NE(app.fake_window("main"), nullptr);
}

TEST_F(Setup, AnUnwritableRecordDoesNotStopTheStart) {
  fs::create_directories(temp.path());
  // A plain file now stands where the state directory belongs, so the record cannot be stored; its
  // parent had to be created first for this file to be written.
  std::ofstream(dir) << "a file in the way";
  run();
  EXPECT_EQ(app.launch_at_login_enabled, 1);
  EXPECT_NE(app.fake_window("main"), nullptr);
  EXPECT_TRUE(app.tray);
}

TEST_F(Setup, OnlyTheExactMarkerStartsHidden) {
  struct Case {
    std::vector<std::string> arguments;
    bool hidden;
  } cases[] = {
      {{"tavoru"}, false},
      {{"tavoru", "--minimizado"}, true},
      {{"tavoru", "x", "--minimizado", "y"}, true},
      {{"--minimizado"}, true},  // even in the program's own place
      {{"tavoru", "--minimizado", "--minimizado"}, true},
      {{"tavoru", "--MINIMIZADO"}, false},
      {{"tavoru", "--Minimizado"}, false},
      {{"tavoru", "--minimizado=1"}, false},
      {{"tavoru", "-minimizado"}, false},
      {{"tavoru", "minimizado"}, false},
      {{"tavoru", " --minimizado"}, false},
      {{"tavoru", "--minimizado "}, false},
      {{"tavoru", "--minimizad"}, false},
      {{"tavoru", "--minimizadoo"}, false},
      {{"tavoru", "x--minimizado"}, false},
      {{"tavoru", std::string("--minimizado\0", 13)}, false},
      {{}, false},
  };
  // The marker must match in case and length, at any position in the list. One case adds a zero
  // byte after its 12 characters, which a comparison that stops at the terminator would wrongly
  // accept. With no arguments at all, the window is visible.
  for (const auto& c : cases) {
    app.windows.clear();
    app.args = c.arguments;
    run();
    ASSERT_NE(app.fake_window("main"), nullptr);
    EXPECT_EQ(app.fake_window("main")->visible, !c.hidden) << ::testing::PrintToString(c.arguments);
  }
}

TEST_F(Setup, WindowsComeUpBeforeTheTray) {
  store("widget.txt", fake::kWidgetCode);
  app.args = {"tavoru", "--minimizado"};
  run();
  std::vector<std::string> steps;
  for (const auto& call : app.calls) {
    // Keeps only the building steps, so calls such as listening on a window do not disturb the
    // order being compared.
    if (call.starts_with("build_")) steps.push_back(call);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"build_window main", "build_window widgets", "build_tray"}));
  EXPECT_FALSE(app.fake_window("main")->visible);
  EXPECT_TRUE(app.fake_window("widgets")->visible);  // the widgets show whatever the start mode
}

TEST_F(Setup, OnlyAHiddenStartWatchesForATray) {
  // With no tray to be seen, a hidden window could not be reached. A visible start needs no watch,
  // so no task is planned for it.
  app.tray_visible = false;
  run();
  EXPECT_TRUE(app.later_tasks.empty());

  app.windows.clear();
  app.args = {"tavoru", "--minimizado"};
  run();
  ASSERT_EQ(app.later_tasks.size(), 1u);
  app.run_waiting_tasks();
  // The planned check brings the window up minimized: it can now be reached, yet does not cover
  // the screen.
  EXPECT_TRUE(app.fake_window("main")->visible);
  EXPECT_TRUE(app.fake_window("main")->minimized);
}

TEST_F(Setup, AMissingMainWindowDoesNotStopTheRest) {
  store("widget.txt", fake::kWidgetCode);
  // Building fails for both windows, the widgets included, and the tray must come up all the same.
  app.fail_build_window = true;
  run();
  EXPECT_TRUE(app.windows.empty());
  EXPECT_TRUE(app.tray);
}

TEST_F(Setup, ATrayFailureLeavesTheClientRunningWithItsWindows) {
  store("widget.txt", fake::kWidgetCode);
  app.fail_tray = true;
  // The tray's failure must not turn into a failed setup, because the windows already built are
  // still of use.
  const base::Status status = run_setup(app);
  EXPECT_TRUE(status.ok());
  EXPECT_NE(app.fake_window("main"), nullptr);
  EXPECT_NE(app.fake_window("widgets"), nullptr);
}

}  // namespace
}  // namespace tavoru::assembly
