#include "page_rules/dialog_rules.h"

#include "page_rules/window_labels.h"
#include "page_rules/navigation_rules.h"

namespace tavoru::page_rules {

platform::DialogDecision judge_dialog(std::string_view window_label, const platform::DialogRequest& request) {
  using platform::DialogDecision;
  using platform::DialogKind;
  const bool main_window = window_label == kMainWindowLabel;
  // Dismissing a leave prompt lets the page go.
  if (request.kind == DialogKind::LeavePage) {
    return main_window && request.window_visible && !request.program_navigation ? DialogDecision::Show
                                                                                : DialogDecision::Dismiss;
  }
  // Only the main window shows dialogs: the widget window sits on the
  // desktop under every other window, where one would be neither seen nor
  // answered, and pop-ups hold other sites' sign-in pages.
  const bool seen = main_window && request.window_visible;
  return seen && is_service_origin(request.frame_origin) ? DialogDecision::Show : DialogDecision::Dismiss;
}

platform::PermissionDecision judge_permission(platform::PermissionKind) { return platform::PermissionDecision::Deny; }

}  // namespace tavoru::page_rules
