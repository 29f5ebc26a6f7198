#include "base/uts46/to_ascii.h"

namespace tavoru::base::uts46 {

// The Windows cross build has no UTS #46 library yet (libidn2 is not
// packaged for mingw-w64): a host that needs IDNA processing is refused, as
// an invalid host is, rather than let through unchecked.
std::optional<std::string> to_ascii(std::string_view) { return std::nullopt; }

}  // namespace tavoru::base::uts46
