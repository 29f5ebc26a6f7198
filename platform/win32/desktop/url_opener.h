#pragma once

// Hands an address to the system's default handler for it.

#include <cstdint>
#include <functional>
#include <string>

#include "base/result.h"

namespace tavoru::win32 {

// What a ShellExecuteW result of 32 or less means.
std::string describe_shell_execute_failure(std::intptr_t code);

// Whether the system has a program for the address's scheme, read from the
// registry's associations alone (no window, no message loop); the failure
// says that none is.
base::Status find_url_handler(const std::string& url);

// Opens `url` with the "open" verb; the failure describes why not. Call it
// on a thread with an apartment-threaded COM (handlers may use COM), and
// never inside a handler of the web engine's events: the shell may run a
// message loop of its own or show a box.
base::Status open_url(const std::string& url);

// How the application opens addresses: a check that may run anywhere, and
// the launch, which it runs later from the message loop.
struct UrlLaunch {
  std::function<base::Status(const std::string& url)> find_handler = find_url_handler;
  std::function<base::Status(const std::string& url)> launch = open_url;
};

}  // namespace tavoru::win32
