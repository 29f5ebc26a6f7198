/*
 * Brings a window's page back after its process is gone, until the reload limit is used up; then
 * the user is notified and an error page takes its place. The given-up state lasts until
 * page_replaced clears it, either from an allowed page navigation by the program or the user, or
 * through bring_back. A list of weak pointers lets bring_back_given_up_page find a window's
 * recovery by app and label.
 */
#include "page_rules/page_recovery.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "page_rules/reconnect.h"

namespace tavoru::page_rules {
namespace {

// The windows' recoveries, for the later start and the tray to find: each
// lives with its window's handlers and drops out of here when they go.
struct KnownRecovery {
  const platform::App* app;
  std::string label;
  std::weak_ptr<PageRecovery> recovery;
};

std::vector<KnownRecovery>& known_recoveries() {
  static std::vector<KnownRecovery> known;
  return known;
}

void remember(const platform::App& app, const std::string& label, const std::shared_ptr<PageRecovery>& recovery) {
  auto& known = known_recoveries();
  // Dropping the old entry for the same app and label keeps one per window, so the lookup can stop
  // at its first match.
  std::erase_if(known, [&](const KnownRecovery& entry) {
    return entry.recovery.expired() || (entry.app == &app && entry.label == label);
  });
  known.push_back({&app, label, recovery});
}

}  // namespace

PageRecovery::PageRecovery(platform::App& app, std::string label, std::string page)
    : app_(app), label_(std::move(label)), page_(std::move(page)) {}

platform::PageGoneDecision PageRecovery::page_gone(ReloadLimit::Clock::time_point now) {
  if (given_up_) {
    // The program's own page went with the process: it comes back, the
    // page given up does not.
    show_given_up_page();
    return platform::PageGoneDecision::GiveUp;
  }
  if (reloads_.admit(now)) return platform::PageGoneDecision::Reload;
  given_up_ = true;
  app_.notify(std::string(kPageGivenUpTitle), std::string(kPageGivenUpBody)).drop();
  show_given_up_page();
  return platform::PageGoneDecision::GiveUp;
}

void PageRecovery::page_replaced() {
  if (!given_up_) return;
  given_up_ = false;
  // The next page starts with a full allowance of reloads, not the one its predecessor used up.
  reloads_ = {};
}

bool PageRecovery::bring_back() {
  if (!given_up_) return false;
  // Cleared before the navigation starts: if the new process dies at once, page_gone may reload it
  // again instead of showing the error page.
  page_replaced();
  if (const auto window = app_.window(label_)) window->navigate(page_).drop();
  return true;
}

void PageRecovery::show_given_up_page() {
  if (const auto window = app_.window(label_)) window->show_error_page(given_up_page_html()).drop();
}

void recover_pages(platform::App& app, platform::WindowSettings& settings) {
  auto recovery = std::make_shared<PageRecovery>(app, settings.label, settings.url);
  remember(app, settings.label, recovery);
  // The two handlers own the recovery; the list of known ones does not, so it goes when they are
  // dropped.
  settings.page.on_page_gone = [recovery] { return recovery->page_gone(ReloadLimit::Clock::now()); };
  settings.page.on_navigation = [recovery, decide = std::move(settings.page.on_navigation)](
                                    const platform::NavigationRequest& request) {
    // The wrapped handler decides first, as a refused navigation replaces nothing and must leave
    // the given-up state alone. Without such a handler everything is allowed.
    const auto decision = decide ? decide(request) : platform::NavigationDecision::Allow;
    // The given-up page's own load is neither the program's nor the user's.
    if (decision == platform::NavigationDecision::Allow && request.scope == platform::NavigationScope::Page &&
        (request.by_program || request.gesture)) {
      recovery->page_replaced();
    }
    return decision;
  };
}

bool bring_back_given_up_page(platform::App& app, std::string_view label) {
  for (const auto& entry : known_recoveries()) {
    if (entry.app != &app || entry.label != label) continue;
    const auto recovery = entry.recovery.lock();
    return recovery && recovery->bring_back();
  }
  return false;
}

std::string given_up_page_html() { return notice_page_html(kPageGivenUpTitle, kPageGivenUpMessage); }

}  // namespace tavoru::page_rules
