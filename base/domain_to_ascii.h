#pragma once

// The URL Standard's "domain to ASCII" (beStrict = false), carried out with
// UTS #46 processing from libidn2. Internal to the URL parser.

#include <optional>
#include <string>
#include <string_view>

namespace tavoru::base::url_detail {

// `domain` is valid UTF-8; returns the ASCII domain, or none on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace tavoru::base::url_detail
