#pragma once

// Work the program hands to the event loop: a task for later, and a call
// each time the network comes back.

#include <chrono>
#include <functional>

namespace tavoru::gtk {

void run_later(std::chrono::milliseconds delay, std::function<void()> task);

// The handler stays for as long as the process runs.
void on_network_available(std::function<void()> handler);

}  // namespace tavoru::gtk
