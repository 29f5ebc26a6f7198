/*
 * Checks what happens when a page cannot be loaded: an error page is shown in the main window,
 * another attempt is planned, and the wait doubles up to a minute. Tests fire load outcomes at a
 * fake window, then either run the planned tasks or announce that the network is back, and compare
 * the recorded navigations. A successful load resets the wait, and a destroyed window must leave
 * no listener behind. The widget window follows the same path without an error page.
 */
#include "page_rules/reconnect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/service_config.h"
#include "main_window/main_window.h"
#include "tests/fake/fake_platform.h"
#include "widgets/widget_window.h"

namespace tavoru::page_rules {
namespace {

using platform::PageLoadOutcome;
using namespace std::chrono_literals;

class Reconnect : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path()};
  const std::string root = std::string(base::kServiceOrigin) + "/";
  const std::string wanted = std::string(base::kServiceOrigin) + "/painel";

  // Creates the window on each call, so a test that destroyed it can call this again; the
  // reference belongs to the window built last.
  fake::FakeWindow& main_window() {
    main_window::create_main_window(app, true);
    return *app.fake_window("main");
  }
};

TEST(ReconnectDelay, GrowsFromOneSecondToAMinute) {
  // The wait is two to the power of the failure count, in seconds: 5 gives 32, while 6 would give
  // 64 and is cut to 60. A count of 1000 must reach the cap without overflowing on the way.
  EXPECT_EQ(reconnect_delay(0), 1s);
  EXPECT_EQ(reconnect_delay(1), 2s);
  EXPECT_EQ(reconnect_delay(2), 4s);
  EXPECT_EQ(reconnect_delay(5), 32s);
  EXPECT_EQ(reconnect_delay(6), 60s);
  EXPECT_EQ(reconnect_delay(1000), 60s);
}

TEST_F(Reconnect, TheMainWindowShowsItsOwnPageAndTriesTheSameAddressAgainLongerEachTime) {
  auto& window = main_window();
  window.navigations.clear();
  // Running the tasks empties the queue, so each round must plan exactly one new attempt, after 1,
  // 2, 4 and then 8 seconds.
  for (unsigned failure = 0; failure < 4; ++failure) {
    window.fire_page_load(PageLoadOutcome::Unreachable, wanted);
    ASSERT_EQ(app.later_tasks.size(), 1u);
    EXPECT_EQ(app.later_tasks[0].delay, reconnect_delay(failure));
    EXPECT_EQ(app.run_waiting_tasks(), 1u);
    EXPECT_EQ(window.navigations.back(), wanted);
  }
  ASSERT_EQ(window.error_pages.size(), 4u);
  EXPECT_EQ(window.error_pages[0], offline_page_html(false));

  // Once the page is there, the next outage starts from the shortest wait.
  window.fire_page_load(PageLoadOutcome::Loaded, wanted);
  EXPECT_TRUE(app.later_tasks.empty());
  // The new outage is at the root address, and the count starts over: the wait is 1 second, not
  // the 16 that a fifth failure in a row would bring.
  window.fire_page_load(PageLoadOutcome::Unreachable, root);
  EXPECT_EQ(app.later_tasks.at(0).delay, 1s);
}

TEST_F(Reconnect, TheNetworkComingBackTriesAtOnceAndVoidsTheWaitingAttempt) {
  auto& window = main_window();
  app.network_comes_back();  // nothing failed: nothing to do
  window.navigations.clear();
  window.fire_page_load(PageLoadOutcome::Unreachable, wanted);
  // Two failures with no attempt run between them must still lead to a single navigation when the
  // network returns.
  window.fire_page_load(PageLoadOutcome::Unreachable, wanted);
  app.network_comes_back();
  EXPECT_EQ(window.navigations, (std::vector<std::string>{wanted}));
  app.run_waiting_tasks();  // the attempts planned before are void
  EXPECT_EQ(window.navigations.size(), 1u);
  window.fire_page_load(PageLoadOutcome::Loaded, wanted);
  // The page has loaded, so there is nothing left to retry and the count of navigations stays at
  // one.
  app.network_comes_back();
  EXPECT_EQ(window.navigations.size(), 1u);
}

TEST_F(Reconnect, AnotherSiteThatCannotBeReachedIsNeitherCoveredNorTriedAgain) {
  auto& window = main_window();
  window.navigations.clear();
  for (const auto outcome : {PageLoadOutcome::Unreachable, PageLoadOutcome::Insecure}) {
    window.fire_page_load(outcome, "https://parceiro.example/fora-do-ar");
    window.fire_page_load(outcome, "http://" + std::string(base::kServiceOrigin).substr(8) + "/");
  }
  app.network_comes_back();
  EXPECT_TRUE(window.error_pages.empty());
  EXPECT_TRUE(app.later_tasks.empty());
  EXPECT_TRUE(window.navigations.empty());
}

TEST_F(Reconnect, AnAttemptAfterTheWindowWentAwayDoesNothing) {
  auto& window = main_window();
  window.fire_page_load(PageLoadOutcome::Unreachable, wanted);
  app.destroy_window("main");
  // The planned task outlives the window and is still run, so it has to cope with finding no
  // window when its time comes.
  EXPECT_EQ(app.run_waiting_tasks(), 1u);
  EXPECT_EQ(app.fake_window("main"), nullptr);
}

TEST_F(Reconnect, AWindowThatWentAwayNoLongerListensForTheNetwork) {
  auto& window = main_window();
  // Creating the main window registers one network handler, and destroying it must take that
  // handler away again.
  EXPECT_EQ(app.network_handlers.size(), 1u);
  window.fire_page_load(PageLoadOutcome::Unreachable, wanted);
  app.destroy_window("main");
  EXPECT_TRUE(app.network_handlers.empty());
  app.network_comes_back();
  EXPECT_EQ(app.fake_window("main"), nullptr);

  // A window built again under the same label listens once, not twice.
  auto& again = main_window();
  ASSERT_EQ(app.network_handlers.size(), 1u);
  again.navigations.clear();
  again.fire_page_load(PageLoadOutcome::Unreachable, wanted);
  app.network_comes_back();
  EXPECT_EQ(again.navigations, (std::vector<std::string>{wanted}));
}

TEST_F(Reconnect, ACertificateErrorIsExplainedNotOfferedToAccept) {
  auto& window = main_window();
  window.fire_page_load(PageLoadOutcome::Insecure, wanted);
  ASSERT_EQ(window.error_pages.size(), 1u);
  const std::string& page = window.error_pages[0];
  EXPECT_EQ(page, offline_page_html(true));
  EXPECT_NE(page.find("Conexão não segura com o Tavoru"), std::string::npos);
  EXPECT_NE(page.find("Tentar novamente"), std::string::npos);
  // Double braces mark places to be filled in the page's template, so none may remain in the
  // finished text.
  EXPECT_EQ(page.find("{{"), std::string::npos);
  // A certificate error still plans another attempt, just as an unreachable page does.
  EXPECT_EQ(app.later_tasks.size(), 1u);
}

TEST_F(Reconnect, TheOfflinePageSaysSoInPortugueseAndOffersToTryAgain) {
  const std::string page = offline_page_html(false);
  EXPECT_NE(page.find("lang=\"pt-BR\""), std::string::npos);
  EXPECT_NE(page.find("Não foi possível conectar ao Tavoru"), std::string::npos);
  EXPECT_NE(page.find(">Tentar novamente</button>"), std::string::npos);
  EXPECT_EQ(page.find("{{"), std::string::npos);
}

TEST_F(Reconnect, TheWidgetWindowStaysEmptyAndRetriesTheSameWay) {
  std::filesystem::create_directories(temp.path());
  {
    // The stream is a temporary, closed at the end of this statement, so the code is on disk
    // before the widget window is opened and reads it.
    std::ofstream(temp.path() / "widget.txt") << "painel01.0123456789abcdef-_CDEF0123456789";
  }
  widgets::open_widget_window(app);
  auto* widgets = app.fake_window("widgets");
  ASSERT_NE(widgets, nullptr);
  const std::string page = widgets->settings.url;
  widgets->navigations.clear();
  widgets->fire_page_load(PageLoadOutcome::Unreachable, page);
  // The failed load leaves the widget window without an error page, but the attempt below still
  // goes to its own address.
  EXPECT_TRUE(widgets->error_pages.empty());
  EXPECT_EQ(app.run_waiting_tasks(), 1u);
  EXPECT_EQ(widgets->navigations, (std::vector<std::string>{page}));
}

}  // namespace
}  // namespace tavoru::page_rules
