#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"

namespace tavoru::assembly {

// What the program asks of a backend: its identity and local content, one
// instance per session, launch at login with --minimizado, the page-call
// gate, and the setup that brings up the windows and the tray.
platform::Program describe_program();

// Hands the program to `backend` and returns the exit code it ended with. A
// program that cannot be started is reported through the backend, and the
// process ends at once with code 1.
int run_program(platform::Backend& backend);

// A later start handed over: bring the main window to the user.
void on_second_instance(platform::App& app, const std::vector<std::string>& arguments,
                        const std::string& working_directory);

// Why the program cannot start without `engine`, and where to get it.
std::string describe_missing_engine(const platform::MissingEngine& engine);

// Ends the process at once with `code`, without unwinding or teardown.
[[noreturn]] void end_process_now(int code);

}  // namespace tavoru::assembly
