#include "platform/gtk/engine/tls_trust.h"

#include <cstdio>
#include <string>

#include "base/service_config.h"
#include "platform/gtk/engine/dev_certificate.h"

namespace tavoru::gtk {

void trust_development_certificate(WebKitWebContext* context) {
  if (kDevCertificatePath.empty()) return;
  const std::string path(kDevCertificatePath);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_file(path.c_str(), &error);
  if (!certificate) {
    std::fprintf(stderr, "tavoru: development certificate %s not loaded: %s\n", path.c_str(), error->message);
    return;
  }
  for (const auto origin : base::kAllowedOrigins) {
    g_autoptr(GUri) uri = g_uri_parse(std::string(origin).c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri || !g_uri_get_host(uri)) continue;
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(uri));
  }
  // Sign-in pop-ups load over HTTPS too. The engine trusts a certificate
  // per named host, so a domain entry (".example.com") names none.
  for (const auto host : base::kPopupHosts) {
    if (host.empty() || host.front() == '.') continue;
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, std::string(host).c_str());
  }
}

}  // namespace tavoru::gtk
