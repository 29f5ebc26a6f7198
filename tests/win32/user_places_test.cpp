// Where the program leaves its traces for the user: the launch-at-logon entry
// and the data folder.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/desktop/app_data.h"
#include "platform/win32/desktop/launch_at_login.h"
#include "platform/win32/system/process_context.h"
#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::vector<std::wstring> split_like_the_system(const std::wstring& command_line) {
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(command_line.c_str(), &count);
  std::vector<std::wstring> pieces(list, list + count);
  LocalFree(list);
  return pieces;
}

TEST(LaunchCommand, QuotesThePathAndSplitsBackIntoTheSameArguments) {
  const std::wstring program = L"C:\\Program Files\\Tavoru\\tavoru.exe";
  EXPECT_EQ(launch_command(program, {"--minimizado"}), L"\"C:\\Program Files\\Tavoru\\tavoru.exe\" --minimizado");

  const std::vector<std::string> arguments = {
      "--minimizado", "com espa\xC3\xA7o", "", "aspas \"dentro\"", "C:\\pasta final\\", "a\\\\b", "tab\there",
  };
  const auto pieces = split_like_the_system(launch_command(program, arguments));
  ASSERT_EQ(pieces.size(), arguments.size() + 1);
  EXPECT_EQ(pieces[0], program);
  for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(to_utf8(pieces[i + 1]), arguments[i]) << arguments[i];
}

TEST(LaunchAtLogin, RunValueStartsThisProgramHidden) {
  const platform::LaunchAtLogin settings{"Tavoru", {"--minimizado"}};
  ASSERT_TRUE(enable_launch_at_login(settings).ok());
  // Enabling again replaces the value rather than adding one.
  ASSERT_TRUE(enable_launch_at_login(settings).ok());

  wchar_t value[2048];
  DWORD size = sizeof value;
  DWORD type = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Tavoru", RRF_RT_ANY, &type, value, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(value), L"\"" + executable_path() + L"\" --minimizado");
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Tavoru");
}

TEST(AppData, IsTheIdentifierInsideTheRoamingFolder) {
  const auto directory = app_data_directory("app.tavoru.windows");
  ASSERT_TRUE(directory.ok()) << directory.error();
  const wchar_t* roaming = _wgetenv(L"APPDATA");
  ASSERT_NE(roaming, nullptr);
  EXPECT_EQ(directory.value(), std::filesystem::path(roaming) / L"app.tavoru.windows");
}

}  // namespace
}  // namespace tavoru::win32
