#include "platform/win32/webview2/test_certificate_trust.h"

#include <algorithm>
#include <string>

#include "base/service_config.h"
#include "base/url.h"
#include "platform/win32/system/wide_text.h"
#include "platform/win32/webview2/callback.h"
#include "platform/win32/webview2/co_task_string.h"
#include "platform/win32/webview2/test_certificate.h"

TAVORU_COM_INTERFACE_ID(ICoreWebView2ServerCertificateErrorDetectedEventHandler);

namespace tavoru::win32::webview2 {

namespace {

bool is_base64_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

bool is_trusted_host(const std::string& host) {
  for (const auto origin : base::kAllowedOrigins) {
    const auto url = base::parse_url(origin);
    if (url && url->host && *url->host == host) return true;
  }
  // A domain entry (".example.com") names no one host the certificate is for.
  return std::any_of(base::kPopupHosts.begin(), base::kPopupHosts.end(),
                     [&](std::string_view popup) { return !popup.empty() && popup.front() != '.' && popup == host; });
}

}  // namespace

std::string_view pem_body(std::string_view pem, std::string& storage) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  storage.clear();
  const auto begin = pem.find(kBegin);
  if (begin == std::string_view::npos) return storage;
  const auto end = pem.find(kEnd, begin + kBegin.size());
  if (end == std::string_view::npos) return storage;
  for (const char c : pem.substr(begin + kBegin.size(), end - begin - kBegin.size())) {
    if (is_base64_character(c)) storage.push_back(c);
  }
  return storage;
}

bool is_test_service_certificate(COREWEBVIEW2_WEB_ERROR_STATUS status, std::string_view request_uri,
                                 std::string_view server_pem) {
  // An unknown issuer is the one fault a self-signed certificate has on the
  // hosts it is made out to; any other fault stays a fault.
  if (status != COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID) return false;
  const auto url = base::parse_url(request_uri);
  if (!url || url->scheme != "https" || !url->host || !is_trusted_host(*url->host)) return false;
  std::string expected_storage;
  std::string server_storage;
  const auto expected = pem_body(kTestCertificatePem, expected_storage);
  return !expected.empty() && expected == pem_body(server_pem, server_storage);
}

void trust_test_certificate(ICoreWebView2& view) {
  const auto view14 = ComPtr<ICoreWebView2>(&view).as<ICoreWebView2_14>(IID_ICoreWebView2_14);
  if (!view14) return;
  EventRegistrationToken token{};
  view14->add_ServerCertificateErrorDetected(
      make_handler<ICoreWebView2ServerCertificateErrorDetectedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
            if (!args) return S_OK;
            COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
            ComPtr<ICoreWebView2Certificate> certificate;
            if (FAILED(args->get_ErrorStatus(&status)) || FAILED(args->get_ServerCertificate(certificate.put())) ||
                !certificate) {
              return S_OK;
            }
            const std::string uri = to_utf8(co_task_string_from([&](LPWSTR* value) { return args->get_RequestUri(value); }));
            const std::string pem =
                to_utf8(co_task_string_from([&](LPWSTR* value) { return certificate->ToPemEncoding(value); }));
            // Anything else keeps the engine's own answer: its error page.
            if (is_test_service_certificate(status, uri, pem)) {
              args->put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW);
            }
            return S_OK;
          })
          .get(),
      &token);
}

}  // namespace tavoru::win32::webview2
