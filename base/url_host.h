#pragma once

// The URL Standard's host parser and host serializer, as one step: the
// parser returns the serialized host. Internal to the URL parser.

#include <optional>
#include <string>
#include <string_view>

namespace tavoru::base::url_detail {

// "host parser" (input, isNotSpecial): the serialized host, or none on failure.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace tavoru::base::url_detail
