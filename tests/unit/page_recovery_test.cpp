// A window's page that keeps dying: reloaded up to a limit, then given up,
// shown so in the window, and brought back by the user.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/service_config.h"
#include "main_window/main_window.h"
#include "page_rules/page_recovery.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::page_rules {
namespace {

using platform::NavigationDecision;
using platform::NavigationRequest;
using platform::NavigationScope;
using platform::PageGoneDecision;

// Drives recovery through the handlers that creating the main window leaves in the fake window's
// settings: on_page_gone reports a dead page process and on_navigation a load about to start.
// Outcomes are read back from what the fakes recorded, namely notifications, error pages and
// navigations. A test has to call create_main_window before it uses main() or page(), because the
// fixture opens no window itself.
class PageRecoveryTest : public ::testing::Test {
 protected:
  fake::TempDir temp;
  // Built from temp.path(), so temp has to stay declared above it: members are built in order and
  // destroyed in reverse, which keeps the directory there for as long as the app lives.
  fake::FakeApp app{temp.path()};
  const std::string root = std::string(base::kServiceOrigin) + "/";

  // Looks the window up by label at each call instead of keeping a reference, so after
  // windows.clear() and a second create_main_window it yields the new window.
  fake::FakeWindow& main() { return *app.fake_window("main"); }
  const platform::PageHandlers& page() { return main().settings.page; }

  // Uses up the allowance: deaths one to three are answered with Reload, the fourth with GiveUp.
  // It needs a page whose limit is still untouched, or the first assertion fails.
  void give_up() {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(page().on_page_gone(), PageGoneDecision::Reload);
    ASSERT_EQ(page().on_page_gone(), PageGoneDecision::GiveUp);
  }

  NavigationDecision navigate_page(const std::string& url, platform::UserGesture gesture, bool by_program = false) {
    NavigationRequest request;
    request.url = url;
    request.gesture = gesture;
    request.by_program = by_program;
    request.scope = NavigationScope::Page;
    return page().on_navigation(request);
  }
};

TEST_F(PageRecoveryTest, AGivenUpPageIsToldOnceAndShownAsTheProgramsOwnPage) {
  main_window::create_main_window(app, true);
  give_up();
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].title, "O Tavoru parou de exibir a página");
  ASSERT_EQ(main().error_pages.size(), 1u);
  EXPECT_EQ(main().error_pages[0], given_up_page_html());
  EXPECT_NE(given_up_page_html().find("O Tavoru parou de exibir a página"), std::string::npos);
  EXPECT_NE(given_up_page_html().find("location.reload()"), std::string::npos) << "its button tries again";
  EXPECT_TRUE(main().navigations.empty());

  // Its own page's process may go too: that page comes back, the service's does not.
  EXPECT_EQ(page().on_page_gone(), PageGoneDecision::GiveUp);
  // The error page is shown again, 1 to 2, while the notification count below stays at 1: a
  // repeated death does not tell the user twice.
  EXPECT_EQ(main().error_pages.size(), 2u);
  EXPECT_EQ(app.notifications.size(), 1u);
  // Its own load is neither the user's nor the program's: still given up.
  EXPECT_EQ(navigate_page(root, std::nullopt), NavigationDecision::Allow);
  EXPECT_EQ(page().on_page_gone(), PageGoneDecision::GiveUp);
}

TEST_F(PageRecoveryTest, OpeningTheWindowLoadsTheServiceAnewAndTheLimitStartsOver) {
  main_window::create_main_window(app, false);
  main_window::show_main_window(app);
  EXPECT_TRUE(main().navigations.empty()) << "a page that was not given up stays as it is";
  give_up();
  main_window::show_main_window(app);
  EXPECT_EQ(main().navigations, std::vector<std::string>{root});
  EXPECT_TRUE(main().visible);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page().on_page_gone(), PageGoneDecision::Reload) << i;
  EXPECT_EQ(page().on_page_gone(), PageGoneDecision::GiveUp);
  EXPECT_EQ(app.notifications.size(), 2u);
  // Only once per giving up.
  main_window::show_main_window(app);
  main_window::show_main_window(app);
  // One navigation from the first giving up and one from the second make 2. The second of these
  // two calls finds nothing given up and adds none.
  EXPECT_EQ(main().navigations.size(), 2u);
}

TEST_F(PageRecoveryTest, TheGivenUpPagesButtonLoadsThePageAnewWithTheLimitStartedOver) {
  main_window::create_main_window(app, true);
  give_up();
  // The gesture is what sets this load apart from the same address with nullopt, which leaves the
  // page given up.
  EXPECT_EQ(navigate_page(root, 7), NavigationDecision::Allow);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page().on_page_gone(), PageGoneDecision::Reload) << i;
  // A page the rules refuse brings nothing back.
  EXPECT_EQ(page().on_page_gone(), PageGoneDecision::GiveUp);
  EXPECT_EQ(navigate_page("https://golpe.example/", 8), NavigationDecision::Refuse);
  EXPECT_EQ(page().on_page_gone(), PageGoneDecision::GiveUp);
}

TEST_F(PageRecoveryTest, EachWindowKeepsItsOwnRecovery) {
  main_window::create_main_window(app, true);
  give_up();
  app.windows.clear();
  main_window::create_main_window(app, true);
  // The new window has the same label as the old one, so recovery state that outlived its window
  // under that label would answer true here.
  EXPECT_FALSE(bring_back_given_up_page(app, "main")) << "a window built anew starts afresh";
  EXPECT_EQ(page().on_page_gone(), PageGoneDecision::Reload);
  EXPECT_FALSE(bring_back_given_up_page(app, "widgets"));
}

}  // namespace
}  // namespace tavoru::page_rules
