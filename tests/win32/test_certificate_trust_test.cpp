// The test build's certificate trust, judged on a fixture certificate with the
// default service settings. The unknown-issuer status is the one Microsoft's
// reference sample for ServerCertificateErrorDetected accepts
// (learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2_14).
// The engine's tracker reports an allowed certificate not honoured again
// after a 30x redirect or on the way back to such a page (WebView2Feedback
// #4575), so the rule is judged per event, never remembered: every event is
// answered anew, as these cases ask it.

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/webview2/test_certificate.h"
#include "platform/win32/webview2/test_certificate_trust.h"

namespace tavoru::win32::webview2 {
namespace {

constexpr auto kUnknownIssuer = COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID;

// The same certificate as the engine may hand it over: CRLF line ends.
std::string with_crlf(std::string_view pem) {
  std::string text;
  for (const char c : pem) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

// Another certificate: one base64 character of the body changed.
std::string another_certificate() {
  std::string text(kTestCertificatePem);
  const auto at = text.find('\n') + 10;
  text[at] = text[at] == 'A' ? 'B' : 'A';
  return text;
}

TEST(TestCertificateTrust, TheCompiledInCertificateOnTheServicesHostsOnly) {
  const std::string pem(kTestCertificatePem);
  struct Case {
    const char* what;
    COREWEBVIEW2_WEB_ERROR_STATUS status;
    const char* uri;
    std::string pem;
    bool trusted;
  };
  const Case cases[] = {
      {"the service", kUnknownIssuer, "https://tavoru.com.br/painel", pem, true},
      {"the alternate origin", kUnknownIssuer, "https://tavoru.app/", pem, true},
      {"the test origin, CRLF", kUnknownIssuer, "https://teste.tavoru.com.br/x?y", with_crlf(pem), true},
      {"a named pop-up host", kUnknownIssuer, "https://accounts.google.com/o", pem, true},
      {"under a pop-up domain entry", kUnknownIssuer, "https://x.firebaseapp.com/", pem, false},
      {"another host", kUnknownIssuer, "https://example.com/", pem, false},
      {"a look-alike host", kUnknownIssuer, "https://tavoru.com.br.example.com/", pem, false},
      {"plain HTTP", kUnknownIssuer, "http://tavoru.com.br/", pem, false},
      {"another certificate", kUnknownIssuer, "https://tavoru.com.br/", another_certificate(), false},
      {"no certificate", kUnknownIssuer, "https://tavoru.com.br/", "", false},
      {"a name mismatch", COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT, "https://tavoru.com.br/",
       pem, false},
      {"an expired certificate", COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED, "https://tavoru.com.br/", pem,
       false},
      {"not an address", kUnknownIssuer, "tavoru.com.br", pem, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_test_service_certificate(c.status, c.uri, c.pem), c.trusted) << c.what;
  }
}

TEST(TestCertificateTrust, APemBodyIsItsBase64WithoutMarkersOrBreaks) {
  std::string storage;
  EXPECT_EQ(pem_body("-----BEGIN CERTIFICATE-----\r\nQUJD\r\nREVG\n-----END CERTIFICATE-----\n", storage), "QUJDREVG");
  EXPECT_EQ(pem_body("QUJD", storage), "");
  EXPECT_EQ(pem_body("-----BEGIN CERTIFICATE-----\nQUJD", storage), "");
}

}  // namespace
}  // namespace tavoru::win32::webview2
