#pragma once

// Which script dialogs a page may show. A dialog stops the web process that
// every window shares until it is answered, so one that nobody can see or
// that a stranger's frame opened would freeze the widgets too. Printing
// counts as a dialog.

#include <string_view>

#include "platform/api.h"

namespace tavoru::page_rules {

// For dialogs the backend draws itself: the question before the user leaves
// a page that wants to keep them, and the buttons.
inline constexpr std::string_view kLeavePageQuestion =
    "Sair desta página? As alterações que você fez podem não ser salvas.";
inline constexpr std::string_view kDialogAccept = "OK";
inline constexpr std::string_view kDialogCancel = "Cancelar";

platform::DialogDecision judge_dialog(std::string_view window_label, const platform::DialogRequest& request);

// What the engine asks on a page's behalf beyond an ordinary page. None of
// it is granted: the engine cannot say which frame asks, and a pointer lock
// would hide the pointer with no word of how to get it back.
platform::PermissionDecision judge_permission(platform::PermissionKind kind);

}  // namespace tavoru::page_rules
