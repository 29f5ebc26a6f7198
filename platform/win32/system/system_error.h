#pragma once

#include <string>

namespace tavoru::win32 {

// The system's own text for a Win32 error code or an HRESULT; empty when it
// has none.
std::string system_message(unsigned long code);

// The system's text for a Win32 error code, with the code itself.
std::string describe_system_error(unsigned long code);

}  // namespace tavoru::win32
