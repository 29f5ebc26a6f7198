#include "platform/win32/desktop/launch_at_login.h"

#include <windows.h>

#include "platform/win32/system/process_context.h"
#include "platform/win32/system/system_error.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Quotes an argument the way CommandLineToArgvW splits it back: backslashes
// count only in front of a quote.
std::wstring quote_argument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

}  // namespace

std::wstring launch_command(std::wstring_view executable, const std::vector<std::string>& arguments) {
  // A path cannot hold a quote, and the program name is read up to the next
  // quote without any backslash rules.
  std::wstring command = L"\"" + std::wstring(executable) + L"\"";
  for (const auto& argument : arguments) command += L" " + quote_argument(to_wide(argument));
  return command;
}

base::Status enable_launch_at_login(const platform::LaunchAtLogin& settings) {
  const std::wstring executable = executable_path();
  if (executable.empty()) return base::Status::failure("the path of the running executable is unknown");
  const std::wstring command = launch_command(executable, settings.arguments);
  const std::wstring name = to_wide(settings.name);
  HKEY key = nullptr;
  LSTATUS status =
      RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return base::Status::failure(describe_system_error(status));
  status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return base::Status::failure(describe_system_error(status));
  return base::Status::success();
}

}  // namespace tavoru::win32
