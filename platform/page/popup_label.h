#pragma once

// The labels of the windows pages open: "popup-1", "popup-2" and on, each
// one no window holds at the time.

#include <functional>
#include <string>
#include <string_view>

namespace tavoru::page {

// The next free label after the `opened` pop-ups so far; counts `opened` on.
std::string free_popup_label(unsigned& opened, const std::function<bool(std::string_view label)>& taken);

}  // namespace tavoru::page
