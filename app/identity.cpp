/*
 * Builds the owned name, version and identifier strings from compiled-in constants.
 */
#include "app/identity.h"

#include "app/version.h"

namespace tavoru::app {

platform::Identity identity() {
  return {std::string(kProductName), to_string(application_version()), std::string(kIdentifier)};
}

}  // namespace tavoru::app
