#pragma once

#include <array>
#include <span>
#include <string_view>

#include "base/service_config.h"
#include "main_window/main_window.h"
#include "platform/api.h"
#include "widgets/widget_window.h"

namespace tavoru::commands {

// Where a granted call may come from: the program's local page, or a page
// whose origin is `remote_origin`; either way only from the listed windows.
struct CallerContext {
  bool local = false;
  std::string_view remote_origin;
  std::span<const std::string_view> windows;
};

inline constexpr std::array<std::string_view, 2> kPageWindows = {main_window::kMainWindowLabel,
                                                                widgets::kWidgetWindowLabel};

// The callers every command admits: the service's pages on its three origins,
// and the local start page, shown in the main or the widget window.
inline constexpr std::array<CallerContext, 4> kAllowedCallers = {{
    {true, {}, kPageWindows},
    {false, base::kServiceOrigin, kPageWindows},
    {false, base::kAlternateOrigin, kPageWindows},
    {false, base::kTestOrigin, kPageWindows},
}};

// Whether one of `contexts` admits the page in `caller`, shown in the window
// labelled `window_label`. Remote pages count when their origin has the
// scheme, host and port of the context's origin.
bool admits(std::span<const CallerContext> contexts, std::string_view window_label,
            const platform::CallerFrame& caller);

}  // namespace tavoru::commands
