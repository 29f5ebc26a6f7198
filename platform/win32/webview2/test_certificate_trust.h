#pragma once

// Test builds only (compiled when TAVORU_DEV_CERTIFICATE names a certificate):
// the view accepts that one certificate, and no other, for the hosts of the
// service's origins and the named pop-up hosts, as a local test service
// presents it. A production build has neither this file nor its caller.

#include <string>
#include <string_view>

#include "platform/win32/webview2/webview2_sdk.h"

namespace tavoru::win32::webview2 {

// The base64 body of a PEM certificate with line breaks and markers taken
// out: two encodings of one certificate compare equal.
std::string_view pem_body(std::string_view pem, std::string& storage);

// Whether a certificate error on `request_uri` with `status` and the server's
// `server_pem` is the test service's certificate on one of its hosts.
bool is_test_service_certificate(COREWEBVIEW2_WEB_ERROR_STATUS status, std::string_view request_uri,
                                 std::string_view server_pem);

void trust_test_certificate(ICoreWebView2& view);

}  // namespace tavoru::win32::webview2
