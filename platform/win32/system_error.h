#pragma once

#include <string>

namespace tavoru::win32 {

// The system's text for a Win32 error code, with the code itself.
std::string describe_system_error(unsigned long code);

}  // namespace tavoru::win32
