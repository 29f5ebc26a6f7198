#pragma once

// Page-side behaviour every backend's page script carries, besides its own
// bridge: Ctrl- and Shift-clicks on links go through the new-window handling,
// and the standard Notification interface reports the permission as denied,
// since notifications come from the program only. To be placed inside the
// page script's own function scope.

#include <string_view>

namespace tavoru::page {

std::string_view page_behaviour_script();

}  // namespace tavoru::page
