#include "platform/win32/system/process_context.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {

std::string current_directory() {
  // The directory may change between asking for the size and reading it.
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return to_utf8(buffer);
    }
    buffer.resize(length);
  }
  return {};
}

std::vector<std::string> command_line_arguments() {
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (list == nullptr) return arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(list[i]));
  LocalFree(list);
  return arguments;
}

std::wstring executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  // Long paths: the call truncates silently, so grow until it fits.
  while (buffer.size() <= 32768) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
  return {};
}

}  // namespace tavoru::win32
