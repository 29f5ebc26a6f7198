#pragma once

// Work the program hands to the event loop: a task for later, and a call
// each time the network comes back.

#include <glib.h>

#include <chrono>
#include <functional>

namespace tavoru::gtk {

void run_later(std::chrono::milliseconds delay, std::function<void()> task);

// The handler stays until stop_network_listening() is given what this
// returns (0 for an empty handler, which is never called).
gulong on_network_available(std::function<void()> handler);
void stop_network_listening(gulong listener);

}  // namespace tavoru::gtk
