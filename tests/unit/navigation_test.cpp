/*
 * Runs abrir_tavoru on a fake app and compares the exact list of platform calls it records. The
 * fixture builds the main window and then empties the log, so a test sees what its own path
 * caused. An accepted path gives the show steps and then one navigate, a refused path the show
 * steps alone, and an absent window a build in place of the show steps.
 */
#include "commands/navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/service_config.h"
#include "main_window/main_window.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::commands {
namespace {

const std::string kOrigin(base::kServiceOrigin);
const std::vector<std::string> kShowSteps = {"window main unminimize", "window main show", "window main focus"};

class Navigation : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path()};
  fake::FakeWindow* main() { return app.fake_window("main"); }

  void SetUp() override {
    main_window::create_main_window(app, false);
    app.calls.clear();
  }
};

// The address is the origin plus the path as a URL parser writes it: the space becomes %20, the
// two bytes of U+00E7 become %C3%A7, and "/a/.." folds away.
TEST_F(Navigation, AcceptedPathsOpenOnTheServiceAfterTheWindowComesForward) {
  struct Case {
    std::string caminho;
    std::string address;
  } cases[] = {
      {"/", kOrigin + "/"},
      {"/painel", kOrigin + "/painel"},
      {"/a/b?x=1&y=2#topo", kOrigin + "/a/b?x=1&y=2#topo"},
      {"/a//b", kOrigin + "/a//b"},
      {"/com espa\xC3\xA7o", kOrigin + "/com%20espa%C3%A7o"},
      {"/busca?q=a b#c d", kOrigin + "/busca?q=a%20b#c%20d"},
      {"/@outro.example", kOrigin + "/@outro.example"},
      {"/?", kOrigin + "/?"},
      // The parser reads these as "//" at the path's front, still on the
      // service's host.
      {"/\\outro.example", kOrigin + "//outro.example"},
      {"/\t/outro.example", kOrigin + "//outro.example"},
      {"/\n/outro.example", kOrigin + "//outro.example"},
      {"/..//outro.example", kOrigin + "//outro.example"},
      {"/./\\outro.example", kOrigin + "//outro.example"},
      {"/%2e%2e//outro.example", kOrigin + "//outro.example"},
      {"/a/..//outro.example", kOrigin + "//outro.example"},
  };
  for (const auto& c : cases) {
    app.calls.clear();
    abrir_tavoru(app, c.caminho);
    std::vector<std::string> expected = kShowSteps;
    expected.push_back("window main navigate " + c.address);
    EXPECT_EQ(app.calls, expected) << c.caminho;
    EXPECT_TRUE(main()->visible);
  }
}

TEST_F(Navigation, RefusedPathsStillBringTheWindowForward) {
  // These either lack a leading "/" or start with "//". The test is on the raw text, since
  // "/\t/outro.example" above is accepted.
  for (const std::string caminho : {"", "painel", "\\painel", "//outro.example", "//", "///x", " /x", "\t/x",
                                    "https://outro.example/", "?x=1", "#x"}) {
    // The previous round left the window visible, so hiding it makes the check below prove
    // something.
    main()->hide().drop();
    app.calls.clear();
    abrir_tavoru(app, caminho);
    EXPECT_EQ(app.calls, kShowSteps) << caminho;
    EXPECT_TRUE(main()->visible);
    EXPECT_TRUE(main()->navigations.empty());
  }
}

TEST_F(Navigation, AMissingMainWindowIsCreatedAndThenNavigated) {
  app.windows.clear();
  abrir_tavoru(app, "/painel");
  EXPECT_EQ(app.calls, (std::vector<std::string>{"build_window main", "window main listen",
                                                 "window main navigate " + kOrigin + "/painel"}));
  EXPECT_TRUE(main()->visible);
}

TEST_F(Navigation, NoWindowAndNoNavigationWhenTheWindowCannotBeBuilt) {
  app.windows.clear();
  // The attempt is still logged, but nothing may follow it.
  app.fail_build_window = true;
  abrir_tavoru(app, "/painel");
  EXPECT_EQ(app.calls, std::vector<std::string>{"build_window main"});
}

}  // namespace
}  // namespace tavoru::commands
