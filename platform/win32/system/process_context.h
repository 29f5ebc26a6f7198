#pragma once

// What the running process was started with, as UTF-8.

#include <string>
#include <vector>

namespace tavoru::win32 {

// Empty when the system cannot tell.
std::string current_directory();

// The command line split by the system's rules, program path first.
std::vector<std::string> command_line_arguments();

// Full path of the running executable; empty when the system cannot tell.
std::wstring executable_path();

}  // namespace tavoru::win32
