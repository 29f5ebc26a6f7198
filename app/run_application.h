#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace tavoru::app {

// Assembles the application on `builder`, builds it and runs its event loop.
// Returns the exit code the application ended with. A failure to build ends
// the process at once with a report on standard error.
int run_application(platform::ApplicationBuilder& builder);

// A later start handed over: bring the main window to the user.
void on_second_instance(platform::App& app, const std::vector<std::string>& arguments,
                        const std::string& working_directory);

// Writes `report` and a line end to standard error and ends the process at
// once, without unwinding or teardown.
[[noreturn]] void fatal_stop(std::string_view report);

}  // namespace tavoru::app
