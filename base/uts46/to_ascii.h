#pragma once

// UTS #46 ToASCII as the URL Standard's domain to ASCII calls it
// (Transitional_Processing, CheckHyphens, UseSTD3ASCIIRules and
// VerifyDnsLength false; CheckBidi and CheckJoiners true), by libidn2 on
// both platforms: Debian's library on Linux, the same version cross-built
// from its source package for Windows.

#include <optional>
#include <string>
#include <string_view>

namespace tavoru::base::uts46 {

// `domain` is valid UTF-8; none on failure.
std::optional<std::string> to_ascii(std::string_view domain);

}  // namespace tavoru::base::uts46
