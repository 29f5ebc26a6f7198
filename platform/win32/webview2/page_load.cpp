#include "platform/win32/webview2/page_load.h"

namespace tavoru::win32::webview2 {

std::optional<platform::PageLoadOutcome> page_load_outcome(bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status,
                                                           int http_status) {
  if (succeeded) return platform::PageLoadOutcome::Loaded;
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:  // also how a response that became a download ends
      return std::nullopt;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return platform::PageLoadOutcome::Insecure;
    // The server (or the proxy before it) answered and asks for a sign-in,
    // which the engine shows: the window shows what was answered.
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED:
      return platform::PageLoadOutcome::Loaded;
    default:
      // A 4xx or 5xx page is the service's own answer, not an unreachable service.
      if (http_status != 0) return platform::PageLoadOutcome::Loaded;
      return platform::PageLoadOutcome::Unreachable;
  }
}

}  // namespace tavoru::win32::webview2
