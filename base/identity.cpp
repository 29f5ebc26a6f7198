#include "base/identity.h"

#include "base/version.h"

namespace tavoru::base {

Identity identity() {
  return {std::string(kProductName), to_string(application_version()), std::string(kIdentifier),
          std::string(kPackageName)};
}

}  // namespace tavoru::base
