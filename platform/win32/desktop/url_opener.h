#pragma once

// Hands an address to the system's default handler for it.

#include <cstdint>
#include <string>

#include "base/result.h"

namespace tavoru::win32 {

// What a ShellExecuteW result of 32 or less means.
std::string describe_shell_execute_failure(std::intptr_t code);

// Opens `url` with the "open" verb; the failure describes why not. Call it
// on a thread with an apartment-threaded COM: handlers may use COM.
base::Status open_url(const std::string& url);

}  // namespace tavoru::win32
