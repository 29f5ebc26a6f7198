#include "platform/win32/desktop/url_opener.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <gtest/gtest.h>

namespace tavoru::win32 {
namespace {

TEST(UrlOpener, FailureCodesAreDescribedWithTheirNumber) {
  const std::pair<std::intptr_t, const char*> cases[] = {
      {SE_ERR_NOASSOC, "no application is associated"},
      {ERROR_FILE_NOT_FOUND, "not found"},
      {SE_ERR_ACCESSDENIED, "access was denied"},
      {0, "out of memory"},
      {17, "could not be opened"},
  };
  for (const auto& [code, words] : cases) {
    const std::string text = describe_shell_execute_failure(code);
    EXPECT_NE(text.find(words), std::string::npos) << text;
    EXPECT_NE(text.find("code " + std::to_string(code) + ")"), std::string::npos) << text;
  }
}

TEST(UrlOpener, AnAddressNoProgramHandlesIsAFailure) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const base::Status opened = open_url("tavoru-nothing-handles-this:x");
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find("ShellExecute code"), std::string::npos) << opened.error();
  CoUninitialize();
}

// What the association check reads (AssocQueryStringW with
// ASSOCF_IS_PROTOCOL, learn.microsoft.com/windows/win32/api/shlwapi/nf-shlwapi-assocquerystringw):
// a scheme whose class has an "open" command has a handler (Wine's prefix
// gives https one, its browser), an unknown one has none.
TEST(UrlOpener, ASchemeHasAHandlerWhereItsClassHasAnOpenCommand) {
  EXPECT_TRUE(find_url_handler("https://tavoru.com.br/").ok());
  const base::Status none = find_url_handler("tavoru-nothing-handles-this:x");
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.error().find("no application is associated"), std::string::npos) << none.error();
  EXPECT_FALSE(find_url_handler("no scheme").ok());
}

}  // namespace
}  // namespace tavoru::win32
