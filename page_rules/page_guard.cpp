/*
 * Connects a window's page events to the rules that judge them. A navigation or new-window request
 * first gets a PageTarget; Inside lets it through, Outside may hand the address to the system
 * within the launch limits, and in both other cases the window itself is refused the page. The
 * handlers share one GuardState, so what one request spends or records counts for the next.
 */
#include "page_rules/page_guard.h"

#include <memory>
#include <string>

#include "page_rules/dialog_rules.h"
#include "page_rules/downloads.h"
#include "page_rules/external_launch.h"
#include "page_rules/navigation_rules.h"
#include "page_rules/page_hang_judge.h"
#include "page_rules/page_recovery.h"
#include "page_rules/unprompted_launches.h"

namespace tavoru::page_rules {
namespace {

// What one window (and the pop-ups opened from it) remembers between requests.
struct GuardState {
  // Spent by navigations and new windows alike, so that one gesture cannot launch once through
  // each.
  GestureLimit launches;
  UnpromptedLaunchLimit unprompted_launches;
  ServiceErrands errands;
};

void open_outside(platform::App& app, const std::string& url) {
  app.open_url(without_mail_attachments(url)).drop();
}

void launch_outside(platform::App& app, GuardState& state, const std::string& url,
                    const platform::UserGesture& gesture) {
  if (state.launches.admit(gesture)) open_outside(app, url);
}

// A new window the user asked for counts against the gesture; one that the
// service's own document asked for by itself, against the pace of those.
void launch_new_window(platform::App& app, GuardState& state, const platform::NewWindowRequest& request) {
  if (request.gesture) {
    // A gesture already spent ends here: it does not fall back on the unprompted pace, even for
    // the service's own document.
    launch_outside(app, state, request.url, request.gesture);
  } else if (is_service_document(request.opener) &&
             state.unprompted_launches.admit(UnpromptedLaunchLimit::Clock::now())) {
    open_outside(app, request.url);
  }
}

}  // namespace

void guard_pages(platform::App& app, platform::WindowSettings& settings) {
  // The handlers outlive this call and keep the state alive by their copies of the pointer; app is
  // held by reference and must outlive them.
  auto state = std::make_shared<GuardState>();
  const std::string label = settings.label;

  settings.on_new_window = [&app, state](const platform::NewWindowRequest& request) {
    const PageTarget target = judge_new_window(request);
    if (target == PageTarget::Inside) return platform::NewWindowDecision::Allow;
    if (target == PageTarget::Outside) launch_new_window(app, *state, request);
    return platform::NewWindowDecision::Deny;
  };
  settings.page.on_navigation = [&app, state](const platform::NavigationRequest& request) {
    const PageTarget target = judge_navigation(request, state->errands);
    if (target == PageTarget::Inside) {
      // Noted only after the verdict, so a refused request leaves no errand behind for later ones
      // to rely on.
      state->errands.note(request);
      return platform::NavigationDecision::Allow;
    }
    if (target == PageTarget::Outside) launch_outside(app, *state, request.url, request.gesture);
    return platform::NavigationDecision::Refuse;
  };
  settings.page.on_dialog = [label](const platform::DialogRequest& request) { return judge_dialog(label, request); };
  settings.page.on_permission = judge_permission;
  guard_downloads(app, settings);
  settings.page.on_page_unresponsive = judge_answers;
  // Last: it wraps the navigation handler above.
  recover_pages(app, settings);
}

}  // namespace tavoru::page_rules
