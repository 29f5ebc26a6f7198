/*
 * Drives the main window through a fake app that writes down each call as text, so tests can
 * compare the order of steps as well as the resulting state. Creating builds the window and then
 * listens to it; showing brings it back, or builds it when it is missing. Closing hides or
 * minimises it, depending on the tray. The page callbacks and new-window requests decide what
 * opens inside, what goes to the system's opener and what is dropped. The call list keeps growing,
 * so tests clear it just before the step they examine.
 */
#include "main_window/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/service_config.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::main_window {
namespace {

using platform::NewWindowDecision;

class MainWindow : public ::testing::Test {
 protected:
  // Declared before app, which is built from its path: members are constructed in this order and
  // destroyed in reverse, so the folder object outlives the app.
  fake::TempDir temp;
  fake::FakeApp app{temp.path()};
  // Looks the window up on each use and gives null when there is none, so it stays right after
  // app.windows is cleared and the window is built again.
  fake::FakeWindow* main() { return app.fake_window("main"); }
};

TEST_F(MainWindow, CreatedOnTheServiceRootWithItsSettings) {
  for (const bool visible : {true, false}) {
    // Both passes share one app, so the window and the calls of the first must go before the
    // second is built.
    app.windows.clear();
    app.calls.clear();
    create_main_window(app, visible);
    ASSERT_NE(main(), nullptr);
    const auto& s = main()->settings;
    EXPECT_EQ(s.label, "main");
    EXPECT_EQ(s.url, std::string(base::kServiceOrigin) + "/");
    EXPECT_EQ(s.title, "Tavoru");
    EXPECT_EQ(s.inner_size.width, 1180);
    EXPECT_EQ(s.inner_size.height, 780);
    ASSERT_TRUE(s.min_inner_size);
    EXPECT_EQ(s.min_inner_size->width, 380);
    EXPECT_EQ(s.min_inner_size->height, 560);
    EXPECT_TRUE(s.centered);
    EXPECT_FALSE(s.position);
    // The flag passed in reaches the settings, and the window starts in that state without a
    // separate show call, as the call list below confirms.
    EXPECT_EQ(s.visible, visible);
    EXPECT_FALSE(s.page_waits_for_earlier);
    EXPECT_FALSE(s.own_page_process);
    EXPECT_EQ(main()->visible, visible);
    // Everything else as for any ordinary window.
    EXPECT_TRUE(s.decorations);
    EXPECT_TRUE(s.resizable);
    EXPECT_FALSE(s.transparent);
    EXPECT_FALSE(s.always_on_bottom);
    EXPECT_FALSE(s.skip_taskbar);
    EXPECT_TRUE(s.focused);
    EXPECT_TRUE(s.browser_keys);
    EXPECT_TRUE(s.on_new_window);
    // Listening comes after the build, as it needs a window; the close handling depends on that
    // listener.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"build_window main", "window main listen"}));
  }
}

TEST_F(MainWindow, AFailedBuildLeavesNoWindowAndNoComplaint) {
  app.fail_build_window = true;
  create_main_window(app, true);
  EXPECT_EQ(main(), nullptr);
  show_main_window(app);  // tries again
  EXPECT_EQ(main(), nullptr);
  // Two build attempts and nothing more: a failed build ends before the listen step, and show does
  // not go on to restore or focus a window that is not there.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"build_window main", "build_window main"}));
}

TEST_F(MainWindow, ShowRestoresShowsAndFocusesInThatOrder) {
  create_main_window(app, false);
  // Hidden and minimised at once, so that restoring and showing both have something to change.
  main()->minimized = true;
  app.calls.clear();
  show_main_window(app);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window main unminimize", "window main show", "window main focus"}));
  EXPECT_TRUE(main()->visible);
  EXPECT_FALSE(main()->minimized);
  EXPECT_TRUE(main()->focused);
  EXPECT_TRUE(main()->navigations.empty());  // the page is not reloaded
}

TEST_F(MainWindow, EveryShowStepRunsWhateverTheOthersDo) {
  create_main_window(app, false);
  // The fake records a call even when it is set to fail, so the list shows that the step was
  // tried.
  main()->fail_unminimize = true;
  main()->fail_show = true;
  app.calls.clear();
  show_main_window(app);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"window main unminimize", "window main show", "window main focus"}));
  // Focus is the last step, and it still takes effect after the two before it failed.
  EXPECT_TRUE(main()->focused);
}

TEST_F(MainWindow, ShowCreatesAMissingWindowVisible) {
  show_main_window(app);
  ASSERT_NE(main(), nullptr);
  EXPECT_TRUE(main()->visible);
  EXPECT_EQ(main()->listeners.size(), 1u);
  // A new window is created visible, so the unminimize, show and focus steps are not run on it.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"build_window main", "window main listen"}));
}

// Hidden, the window is reached again through the tray; where no tray shows
// the icon, closing only minimises it.
TEST_F(MainWindow, CloseMinimisesWhereNoTrayShowsTheIcon) {
  // Hiding needs both a tray that was built and an icon that is visible; with either one missing,
  // the window is minimised and so stays visible to the window manager.
  const struct Case {
    bool tray_built;
    bool tray_visible;
    bool hidden;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    app.windows.clear();
    app.tray.reset();
    // Assigning settings is what makes the tray count as built; the reset above undoes it for the
    // next case.
    if (c.tray_built) app.tray = platform::TraySettings{};
    app.tray_visible = c.tray_visible;
    create_main_window(app, true);
    app.calls.clear();
    // True goes with a window that survives the request, which the null check below confirms.
    EXPECT_TRUE(main()->request_close());
    ASSERT_NE(main(), nullptr);
    EXPECT_EQ(app.calls, std::vector<std::string>{c.hidden ? "window main hide" : "window main minimize"});
    EXPECT_EQ(main()->visible, !c.hidden);
    EXPECT_EQ(main()->minimized, !c.hidden);

    // The same call brings the window back from either state, hidden or minimised.
    show_main_window(app);
    EXPECT_TRUE(main()->visible && !main()->minimized && main()->focused);
  }
}

// The later task judges the state at the time it runs. It acts only if no tray shows the icon and
// the window is still hidden; a window shown in the meantime must not be minimised under the
// user's hands.
TEST_F(MainWindow, AHiddenWindowIsShownMinimisedWhenNoTrayCameInTime) {
  const struct Case {
    bool tray_visible;
    bool shown_meanwhile;
    bool minimized;
  } cases[] = {{true, false, false}, {false, false, true}, {false, true, false}};
  for (const auto& c : cases) {
    app.windows.clear();
    app.later_tasks.clear();
    app.tray = platform::TraySettings{};
    app.tray_visible = c.tray_visible;
    create_main_window(app, false);
    keep_reachable_without_tray(app);
    ASSERT_EQ(app.later_tasks.size(), 1u);
    // The wait gives the tray eight seconds to appear. The fake only stores the task, so the test
    // runs it at once.
    EXPECT_EQ(app.later_tasks[0].delay, std::chrono::milliseconds(8000));
    // Comes before the calls are cleared, so that what is left in the list is the work of the task
    // alone.
    if (c.shown_meanwhile) show_main_window(app);
    app.calls.clear();
    app.run_waiting_tasks();
    EXPECT_EQ(main()->minimized, c.minimized);
    // Minimising here also makes the window visible. In the first case the tray is there, so the
    // window stays hidden.
    EXPECT_EQ(main()->visible, c.minimized || c.shown_meanwhile);
    if (!c.minimized) {
      EXPECT_TRUE(app.calls.empty()) << testing::PrintToString(app.calls);
    }
  }
  // No window by then: nothing to do.
  app.windows.clear();
  app.tray_visible = false;
  keep_reachable_without_tray(app);
  app.run_waiting_tasks();
  // Unlike show_main_window, the task does not build a missing window.
  EXPECT_TRUE(app.windows.empty());
}

TEST_F(MainWindow, CloseHidesAndKeepsTheWindow) {
  // Without a tray the close below would minimise the window instead of hiding it.
  app.tray = platform::TraySettings{};
  create_main_window(app, true);
  // Moves and other events arrive at the listener too, and must not be taken for a close.
  main()->fire_moved({5, 5});
  main()->fire_other();
  EXPECT_TRUE(main()->visible);

  EXPECT_TRUE(main()->request_close());
  ASSERT_NE(main(), nullptr);
  EXPECT_FALSE(main()->visible);

  // Even when hiding fails the close is not let through, because the window would be lost together
  // with its page.
  main()->fail_hide = true;
  EXPECT_TRUE(main()->request_close());
  ASSERT_NE(main(), nullptr);
  main()->fail_hide = false;

  show_main_window(app);
  EXPECT_TRUE(main()->visible);
  // The page is still the one it was created with, and the window count shows that no second
  // window was built.
  EXPECT_EQ(main()->current_url, std::string(base::kServiceOrigin) + "/");
  EXPECT_EQ(app.windows.size(), 1u);
}

TEST_F(MainWindow, NewWindowRequests) {
  struct Case {
    const char* url;
    NewWindowDecision decision;
    bool handed_to_opener;
  } cases[] = {
      {"https://accounts.google.com/o/oauth2/auth?x=1", NewWindowDecision::Allow, false},
      {"https://mail.google.com/", NewWindowDecision::Allow, false},
      {"https://tavoru-prod.firebaseapp.com/__/auth/handler", NewWindowDecision::Allow, false},
      {"https://a.b.firebaseapp.com/", NewWindowDecision::Allow, false},
      // Sign-in pages travel over HTTPS only; the rest goes to the browser.
      {"http://accounts.google.com/", NewWindowDecision::Deny, true},
      {"https://google.com/", NewWindowDecision::Deny, true},
      {"https://firebaseapp.com/", NewWindowDecision::Deny, true},
      {"https://evilgoogle.com/", NewWindowDecision::Deny, true},
      {"https://google.com.evil.example/", NewWindowDecision::Deny, true},
      {"https://accounts.google.com.evil.example/", NewWindowDecision::Deny, true},
      {"https://accounts.google.com@evil.example/", NewWindowDecision::Deny, true},
      {"https://example.com/a b?c=d#e", NewWindowDecision::Deny, true},
      {"http://example.com/", NewWindowDecision::Deny, true},
      {"HTTPS://Example.COM/", NewWindowDecision::Deny, true},
      {"mailto:contato@tavoru.com.br", NewWindowDecision::Deny, true},
      {"tel:+5511999999999", NewWindowDecision::Deny, true},
      // Nothing but web, mail and phone addresses reaches the system.
      {"about:blank", NewWindowDecision::Deny, false},
      {"", NewWindowDecision::Deny, false},
      {"file:///etc/passwd", NewWindowDecision::Deny, false},
      {"file://server/share/x.exe", NewWindowDecision::Deny, false},
      {"javascript:alert(1)", NewWindowDecision::Deny, false},
      {"data:text/html,<b>x</b>", NewWindowDecision::Deny, false},
      {"ms-settings:privacy", NewWindowDecision::Deny, false},
      {"tavoru://abrir", NewWindowDecision::Deny, false},
      {"ftp://example.com/f", NewWindowDecision::Deny, false},
      {"smb://server/share", NewWindowDecision::Deny, false},
      {"file://accounts.google.com/share/x.exe", NewWindowDecision::Deny, false},
      {"ftp://accounts.google.com/", NewWindowDecision::Deny, false},
      {"wss://mail.google.com/", NewWindowDecision::Deny, false},
      {"not a url", NewWindowDecision::Deny, false},
  };
  for (const auto& c : cases) {
    // A window of its own for each, so that the launches a minute do not add up.
    app.windows.clear();
    create_main_window(app, true);
    app.opened_urls.clear();
    EXPECT_EQ(main()->request_new_window(c.url), c.decision) << c.url;
    // The opener receives the address as it was asked for, with its upper case and its space
    // unchanged.
    EXPECT_EQ(app.opened_urls, c.handed_to_opener ? std::vector<std::string>{c.url} : std::vector<std::string>{})
        << c.url;
  }
}

// A sign-in address alone is not enough to open inside; the page that asks decides too. A foreign
// page with a click (5) gets the address sent to the system's opener, and an unnamed page without
// a click gets nothing, which is why one entry is expected. The service's own page needs no click.
TEST_F(MainWindow, ASignInPopUpOpensInsideOnlyForTheServicesOwnPage) {
  create_main_window(app, true);
  const std::string sign_in = "https://accounts.google.com/o/oauth2/auth";
  EXPECT_EQ(main()->request_new_window(sign_in, 5, "https://golpe.firebaseapp.com/quadro"), NewWindowDecision::Deny);
  EXPECT_EQ(main()->request_new_window(sign_in, std::nullopt, ""), NewWindowDecision::Deny);
  EXPECT_EQ(app.opened_urls, std::vector<std::string>{sign_in});
  EXPECT_EQ(main()->request_new_window(sign_in, std::nullopt, std::string(base::kServiceOrigin) + "/"),
            NewWindowDecision::Allow);
}

TEST_F(MainWindow, TheServicesOwnNewWindowsReachTheSystemWithoutAClickAtAPace) {
  create_main_window(app, true);
  const std::string service_page = std::string(base::kServiceOrigin) + "/conta";
  // Another document's, without a click: nothing, however often.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(main()->request_new_window("https://parceiro.example/", std::nullopt, "https://parceiro.example/"),
              NewWindowDecision::Deny);
  }
  // Checked before the service asks, so that the launches counted next are all its own.
  EXPECT_TRUE(app.opened_urls.empty());
  // The service's own: three, then none while it keeps asking.
  for (int i = 1; i <= 6; ++i) {
    // The numbered addresses show which requests went out: 1 to 3 are launched, 4 to 6 are denied
    // without a launch.
    EXPECT_EQ(main()->request_new_window("https://parceiro.example/" + std::to_string(i), std::nullopt, service_page),
              NewWindowDecision::Deny);
  }
  EXPECT_EQ(app.opened_urls, (std::vector<std::string>{"https://parceiro.example/1", "https://parceiro.example/2",
                                                       "https://parceiro.example/3"}));
  // A click of the user's still launches, once.
  EXPECT_EQ(main()->request_new_window("https://parceiro.example/clique", 77, service_page), NewWindowDecision::Deny);
  // Click 77 was spent by the request before, so this one launches nothing. A fresh click gets
  // through although the requests without one are used up, which makes 3 + 1 = 4 launches in all.
  EXPECT_EQ(main()->request_new_window("https://parceiro.example/de-novo", 77, service_page), NewWindowDecision::Deny);
  EXPECT_EQ(app.opened_urls.back(), "https://parceiro.example/clique");
  EXPECT_EQ(app.opened_urls.size(), 4u);
}

// A navigation from one foreign page to another is judged by what the window has seen before. The
// same request is refused, then allowed once the service itself has sent the window to the bank,
// so the order of the three calls matters. None of them carries a click.
TEST_F(MainWindow, AWindowRemembersWhereTheServiceSentIt) {
  create_main_window(app, true);
  const auto& page = main()->settings.page;
  const std::string service = std::string(base::kServiceOrigin) + "/pagamento";
  platform::NavigationRequest to_bank;
  to_bank.url = "https://acs.banco.example/3ds";
  // The referrer and the shown page both name the service, which marks this step as one the
  // service started.
  to_bank.referrer = service;
  to_bank.shown_page = service;
  platform::NavigationRequest onwards;
  onwards.url = "https://acs2.processadora.example/desafio";
  onwards.referrer = "https://acs.banco.example/3ds";
  onwards.shown_page = "https://acs.banco.example/3ds";
  // The bank's page goes on only once the service has sent the window there.
  EXPECT_EQ(page.on_navigation(onwards), platform::NavigationDecision::Refuse);
  EXPECT_EQ(page.on_navigation(to_bank), platform::NavigationDecision::Allow);
  EXPECT_EQ(page.on_navigation(onwards), platform::NavigationDecision::Allow);
  // Another window keeps its own memory.
  app.windows.clear();
  create_main_window(app, true);
  // Reads the callbacks from the new window, since page still refers to the settings of the one
  // cleared above.
  EXPECT_EQ(main()->settings.page.on_navigation(onwards), platform::NavigationDecision::Refuse);
}

// An opener that fails does not turn the denial into a window inside the app. The address is tried
// once, and the failure leads to no second attempt.
TEST_F(MainWindow, AFailingOpenerStillDenies) {
  app.open_url_error = "no handler";
  create_main_window(app, true);
  app.calls.clear();
  EXPECT_EQ(main()->request_new_window("https://example.com/"), NewWindowDecision::Deny);
  EXPECT_EQ(app.calls, std::vector<std::string>{"open_url https://example.com/"});
}

}  // namespace
}  // namespace tavoru::main_window

namespace tavoru::main_window {
namespace {

TEST_F(MainWindow, ItsPagesAreAskedBeforeTheyLeaveLaunchOrComeBack) {
  create_main_window(app, true);
  const auto& page = main()->settings.page;
  // Calling an empty callback would end the test with an exception, so all are checked before the
  // first use.
  ASSERT_TRUE(page.on_navigation && page.on_dialog && page.on_download && page.on_download_finished &&
              page.on_page_gone);

  platform::NavigationRequest request;
  request.url = "https://parceiro.example/";
  // A foreign address without a click is neither shown nor launched.
  EXPECT_EQ(page.on_navigation(request), platform::NavigationDecision::Refuse);
  EXPECT_TRUE(app.opened_urls.empty());
  request.gesture = 41;
  EXPECT_EQ(page.on_navigation(request), platform::NavigationDecision::Refuse);
  // The navigation is refused both times, but only the first launches: click 41 is spent by then.
  EXPECT_EQ(page.on_navigation(request), platform::NavigationDecision::Refuse);
  // The same click cannot launch again, through a new window either.
  EXPECT_EQ(main()->request_new_window("mailto:a@b.example?attach=/etc/passwd", 41), NewWindowDecision::Deny);
  EXPECT_EQ(main()->request_new_window("mailto:a@b.example?attach=/etc/passwd", 42), NewWindowDecision::Deny);
  EXPECT_EQ(app.opened_urls, (std::vector<std::string>{"https://parceiro.example/", "mailto:a@b.example"}));
  request.url = std::string(base::kServiceOrigin) + "/conta";
  // The request still carries the spent click 41, which does not matter for the service's own
  // pages.
  EXPECT_EQ(page.on_navigation(request), platform::NavigationDecision::Allow);

  // A page that stops answering is ended; the backend then reports it gone
  // like a crashed one, so hangs and crashes share the reloads a minute.
  ASSERT_TRUE(page.on_page_unresponsive);
  // Four seconds of silence only bring a closer watch, while twelve end the process; the limit
  // lies somewhere between the two.
  EXPECT_EQ(page.on_page_unresponsive({.silent_for = std::chrono::seconds(4), .answered = {}}),
            platform::PageHangDecision::WatchClosely);
  EXPECT_EQ(page.on_page_unresponsive({.silent_for = std::chrono::seconds(12), .answered = {}}),
            platform::PageHangDecision::EndProcess);
  // Three reloads are granted and the fourth loss gives up. The two hang reports above used none
  // of them, as only on_page_gone counts.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.on_page_gone(), platform::PageGoneDecision::Reload);
  EXPECT_TRUE(app.notifications.empty());
  EXPECT_EQ(page.on_page_gone(), platform::PageGoneDecision::GiveUp);
  // The user is told once, at the moment of giving up, and not during the reloads.
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].title, "O Tavoru parou de exibir a página");

  // Nothing beyond an ordinary page: no frame takes the pointer.
  ASSERT_TRUE(page.on_permission);
  EXPECT_EQ(page.on_permission(platform::PermissionKind::PointerLock), platform::PermissionDecision::Deny);
  EXPECT_EQ(page.on_permission(platform::PermissionKind::Other), platform::PermissionDecision::Deny);
}

}  // namespace
}  // namespace tavoru::main_window
