#pragma once

// Keeps a window on the service page it wants while the service cannot be
// reached (the client starts at logon, often before the network is up):
// it tries again on a growing back-off and at once when the network comes
// back, and lands on the same address.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::page_rules {

// The wait before the attempt after `failures` failed ones: 1 s, doubling
// up to a minute.
std::chrono::milliseconds reconnect_delay(unsigned failures);

enum class WhileUnreachable { ShowOfflinePage, ShowNothing };

// The page-load listener of the window labelled `label`. It listens for
// the network coming back for as long as it lives: with the window.
platform::PageLoadListener keep_reaching_service(platform::App& app, std::string label, WhileUnreachable shown);

// The client's page for a service it cannot reach; `insecure` when the
// service's certificate did not verify.
std::string offline_page_html(bool insecure);
// The same page with another heading and message, and its button that
// tries the page again.
std::string notice_page_html(std::string_view title, std::string_view message);

}  // namespace tavoru::page_rules
