// The installer tavoru-windows.exe under Wine: a silent per-user install and
// uninstall, and an install over a running client.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/system/wide_text.h"
#include "test_support.h"

namespace tavoru::win32 {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::RunningProgram;

// Written with the HKCU prefix because the keys here are passed as text to reg.exe, not opened
// through the registry API.
const std::wstring kUninstallKey = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\app.tavoru.windows";
const std::wstring kRunKey = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The toasts' registration ("Send a local toast notification from other
// types of unpackaged apps", learn.microsoft.com/windows/apps/design/shell/
// tiles-and-notifications/send-local-toast-other-apps).
const std::wstring kAppIdKey = L"HKCU\\Software\\Classes\\AppUserModelId\\app.tavoru.windows";

// A failed lookup leaves the pointer null and gives an empty path. The text is copied into the
// path before CoTaskMemFree releases the shell's buffer, and that call accepts null as well.
fs::path known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
  fs::path folder = path ? fs::path(path) : fs::path();
  CoTaskMemFree(path);
  return folder;
}

fs::path install_folder() { return known_folder(FOLDERID_LocalAppData) / L"Programs" / L"Tavoru"; }
fs::path shortcut() { return known_folder(FOLDERID_Programs) / L"Tavoru.lnk"; }
fs::path state_folder() { return known_folder(FOLDERID_RoamingAppData) / L"app.tavoru.windows"; }
std::wstring installer() { return testing::program_folder() + L"client\\tavoru-windows.exe"; }

// What `reg query` (Wine's reg.exe) prints for `key`; empty when it has none.
std::string reg_query(const std::wstring& key, const std::wstring& value = L"") {
  std::wstring command = L"reg.exe query \"" + key + L"\"";
  if (!value.empty()) command += L" /v \"" + value + L"\"";
  // Output that could not be had reads as an empty string. The checks after an uninstall therefore
  // look for a missing substring, which also holds when reg.exe prints only an error.
  return testing::output_of(command, 30s).value_or("");
}

// A line of `reg query` output: "    Name    REG_SZ    Data".
bool has_value(const std::string& listing, const std::string& name, const std::string& data) {
  // The four blanks on both sides make the name match as a whole column, so a name that merely
  // contains it is passed over.
  const auto at = listing.find("    " + name + "    ");
  if (at == std::string::npos) return false;
  const auto end = listing.find_first_of("\r\n", at);
  // With no line break after the match, end is npos and substr stops at the end of the listing.
  const std::string line = listing.substr(at, end - at);
  // Only the end of the line is compared, which leaves the type column out of it. The length test
  // comes first because the subtraction would wrap on a line shorter than the data.
  return line.size() >= data.size() && line.compare(line.size() - data.size(), data.size(), data) == 0;
}

std::string quoted(const std::string& path) {
  std::string text(1, '"');
  text.append(path).push_back('"');
  return text;
}

// ASSERT_ macros need a function returning void and leave only that function: after a failure here
// the calling test still goes on to its next line.
void install() {
  const auto ran = testing::run_program(installer(), {L"/S"}, L"");
  ASSERT_TRUE(ran);
  ASSERT_EQ(ran->exit_code, 0u);
}

// The uninstaller hands over to a copy of itself and ends at once: the work
// is done when its entry has gone.
void uninstall() {
  const fs::path uninstaller = install_folder() / L"uninstall.exe";
  // No uninstaller means nothing to do, so this can run before the first install and again after a
  // test that has already uninstalled.
  if (!fs::exists(uninstaller)) return;
  const auto ran = testing::run_program(uninstaller.wstring(), {L"/S"}, L"");
  ASSERT_TRUE(ran);
  ASSERT_EQ(ran->exit_code, 0u);
  // The exit code above says nothing about the copy still at work, so the wait is for the whole
  // install folder to go, for at most 30 s.
  EXPECT_TRUE(testing::pump_messages_until([] { return !fs::exists(install_folder()); }, 30s));
}

std::optional<VS_FIXEDFILEINFO> version_of(const fs::path& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block "\\" holds the fixed version data. The pointer received points into block,
  // which is why the structure is returned by value.
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return std::nullopt;
  return *fixed;
}

// Uninstalling on both sides of a test keeps an installation left by an interrupted run from
// passing for a new one, and leaves none behind.
class Installer : public ::testing::Test {
 protected:
  void SetUp() override { uninstall(); }
  void TearDown() override { uninstall(); }
};

TEST_F(Installer, SilentInstallPutsTheProgramItsShortcutAndItsEntryInPlaceAndUninstallKeepsTheState) {
  install();
  for (const wchar_t* file : {L"tavoru.exe", L"WebView2Loader.dll", L"uninstall.exe"}) {
    EXPECT_TRUE(fs::exists(install_folder() / file)) << to_utf8(file);
  }
  EXPECT_TRUE(fs::exists(shortcut()));

  const std::string entry = reg_query(kUninstallKey);
  const std::string exe = to_utf8((install_folder() / L"tavoru.exe").wstring());
  EXPECT_TRUE(has_value(entry, "DisplayName", "Tavoru")) << entry;
  EXPECT_TRUE(has_value(entry, "DisplayVersion", "2.0.11")) << entry;
  EXPECT_TRUE(has_value(entry, "Publisher", "Tavoru")) << entry;
  EXPECT_TRUE(has_value(entry, "DisplayIcon", quoted(exe) + ",0")) << entry;
  EXPECT_TRUE(has_value(entry, "UninstallString", quoted(to_utf8((install_folder() / L"uninstall.exe").wstring()))))
      << entry;

  const std::string app_id = reg_query(kAppIdKey);
  EXPECT_TRUE(has_value(app_id, "DisplayName", "Tavoru")) << app_id;
  EXPECT_TRUE(has_value(app_id, "IconUri", to_utf8((install_folder() / L"tavoru.png").wstring()))) << app_id;
  EXPECT_TRUE(fs::exists(install_folder() / L"tavoru.png"));
  const auto activator_at = app_id.find("CustomActivator");
  ASSERT_NE(activator_at, std::string::npos) << app_id;
  const auto brace = app_id.find('{', activator_at);
  ASSERT_NE(brace, std::string::npos) << app_id;
  // The length counts both braces: with '{' at 100 and '}' at 137 it is 137 + 1 - 100 = 38
  // characters, a GUID in its registry form.
  const std::string activator = app_id.substr(brace, app_id.find('}', brace) + 1 - brace);
  // The class id is read from the toast registration, which ties the two keys together: the
  // activator named there must have a server that starts this program. The same key is queried
  // again after the uninstall.
  const std::wstring server_key = L"HKCU\\Software\\Classes\\CLSID\\" + to_wide(activator) + L"\\LocalServer32";
  const std::string server = reg_query(server_key);
  EXPECT_NE(server.find(quoted(exe)), std::string::npos) << server;

  const auto version = version_of(install_folder() / L"tavoru.exe");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->dwFileVersionMS, (2u << 16) | 0u);
  EXPECT_EQ(version->dwFileVersionLS, (11u << 16) | 0u);

  // What the client leaves behind: state files, and launch at logon.
  fs::create_directories(state_folder());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // uninstaller runs.
  std::ofstream(state_folder() / L"widget.txt") << "estado";
  // The inner quotes are escaped for reg.exe, so the stored data is the quoted program path
  // followed by --minimizado. /f overwrites an existing value without asking.
  const auto added = testing::output_of(
      L"reg.exe add \"" + kRunKey + L"\" /v Tavoru /t REG_SZ /d \"\\\"" + to_wide(exe) + L"\\\" --minimizado\" /f", 30s);
  ASSERT_TRUE(added);
  // Proves the value was there, without which its absence after the uninstall would mean nothing.
  ASSERT_NE(reg_query(kRunKey, L"Tavoru").find("--minimizado"), std::string::npos);

  uninstall();
  EXPECT_FALSE(fs::exists(install_folder()));
  EXPECT_FALSE(fs::exists(shortcut()));
  EXPECT_EQ(reg_query(kUninstallKey).find("DisplayName"), std::string::npos);
  EXPECT_EQ(reg_query(kRunKey, L"Tavoru").find("--minimizado"), std::string::npos);
  EXPECT_EQ(reg_query(kAppIdKey).find("CustomActivator"), std::string::npos);
  EXPECT_EQ(reg_query(server_key).find("tavoru.exe"), std::string::npos);
  EXPECT_TRUE(fs::exists(state_folder() / L"widget.txt")) << "the user's state stays";
  // The uninstaller is expected to leave this folder, so the test removes it itself.
  fs::remove_all(state_folder());
}

TEST_F(Installer, InstallingOverARunningClientEndsItFirstAndReplacesItsFiles) {
  install();
  const fs::path exe = install_folder() / L"tavoru.exe";
  // An old copy, told apart by its time stamp.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5);
  fs::last_write_time(exe, old_time);

  auto running = RunningProgram::start(exe.wstring(), {});
  ASSERT_TRUE(running);
  ASSERT_NE(testing::wait_for_message_box(running->id(), 20s), nullptr) << "the client is up, holding its guard";

  install();
  EXPECT_FALSE(running->running()) << "the installer went on while the client ran";
  EXPECT_TRUE(running->wait(1s));
  // The old stamp lies 24 * 365 * 5 = 43800 hours back. A margin of one day is enough to tell a
  // replaced file, even if it carries an earlier build's time instead of the moment of
  // installation.
  EXPECT_GT(fs::last_write_time(exe), old_time + std::chrono::hours(24)) << "the program file was replaced";
}

}  // namespace
}  // namespace tavoru::win32
