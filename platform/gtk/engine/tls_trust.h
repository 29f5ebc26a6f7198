#pragma once

#include <webkit2/webkit2.h>

namespace tavoru::gtk {

// In a development build, trusts the compiled-in certificate for the hosts of
// the service's origins and for nothing else. A release build names no
// certificate and trusts the system's store only.
void trust_development_certificate(WebKitWebContext* context);

}  // namespace tavoru::gtk
