#include "platform/win32/desktop/url_opener.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <array>
#include <utility>

#include "platform/win32/system/wide_text.h"

namespace tavoru::win32 {
namespace {

constexpr std::array<std::pair<std::intptr_t, const char*>, 13> kShellExecuteFailures{{
    {0, "the system is out of memory or resources"},
    {ERROR_FILE_NOT_FOUND, "the file was not found"},
    {ERROR_PATH_NOT_FOUND, "the path was not found"},
    {ERROR_BAD_FORMAT, "the program to start is not a valid Windows program"},
    {SE_ERR_ACCESSDENIED, "access was denied"},
    {SE_ERR_OOM, "there was not enough memory"},
    {SE_ERR_SHARE, "a sharing violation occurred"},
    {SE_ERR_ASSOCINCOMPLETE, "the file name association is incomplete or invalid"},
    {SE_ERR_DDETIMEOUT, "the DDE request timed out"},
    {SE_ERR_DDEFAIL, "the DDE transaction failed"},
    {SE_ERR_DDEBUSY, "the DDE server was busy"},
    {SE_ERR_NOASSOC, "no application is associated with this kind of address"},
    {SE_ERR_DLLNOTFOUND, "a required library was not found"},
}};

}  // namespace

std::string describe_shell_execute_failure(std::intptr_t code) {
  const std::string suffix = " (ShellExecute code " + std::to_string(code) + ")";
  for (const auto& [known, text] : kShellExecuteFailures) {
    if (known == code) return text + suffix;
  }
  return "the address could not be opened" + suffix;
}

base::Status find_url_handler(const std::string& url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return base::Status::failure("the address names no scheme");
  const std::wstring scheme = to_wide(url.substr(0, colon));
  // A scheme's "open" verb is a command line, or a COM object that the shell
  // calls instead (DelegateExecute), as browsers register theirs.
  for (const ASSOCSTR what : {ASSOCSTR_COMMAND, ASSOCSTR_DELEGATEEXECUTE}) {
    DWORD length = 0;
    const HRESULT found = AssocQueryStringW(ASSOCF_IS_PROTOCOL | ASSOCF_INIT_IGNOREUNKNOWN, what, scheme.c_str(),
                                            L"open", nullptr, &length);
    if ((found == S_OK || found == S_FALSE) && length > 1) return base::Status::success();
  }
  return base::Status::failure(describe_shell_execute_failure(SE_ERR_NOASSOC));
}

base::Status open_url(const std::string& url) {
  const std::wstring address = to_wide(url);
  const auto result = reinterpret_cast<std::intptr_t>(
      ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) return base::Status::failure(describe_shell_execute_failure(result));
  return base::Status::success();
}

}  // namespace tavoru::win32
