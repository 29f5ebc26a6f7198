#include "base/domain_to_ascii.h"

#include <algorithm>
#include <utility>

#include "base/url_percent_encoding.h"
#include "base/uts46/to_ascii.h"

namespace tavoru::base::url_detail {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether some label of the lowercased `domain` starts with "xn--".
bool has_ace_label(std::string_view domain) {
  return domain.starts_with("xn--") || domain.find(".xn--") != std::string_view::npos;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // 1. Let result be UTS #46 ToASCII of domain (CheckHyphens, UseSTD3ASCII-
  //    Rules and VerifyDnsLength all false, as beStrict is). For an ASCII
  //    domain with no "xn--" label this is ASCII lowercasing, so it stays
  //    here and keeps libidn2's DNS length limits away from such hosts.
  std::optional<std::string> result;
  if (is_ascii(domain)) {
    std::string lowercased = ascii_lowercase(domain);
    if (!has_ace_label(lowercased)) result = std::move(lowercased);
  }
  if (!result) result = uts46::to_ascii(domain);
  // 2. If result is a failure value, return failure.
  if (!result) return std::nullopt;
  // 3. beStrict is false: 3.1. an empty result fails, and 3.2. so does one
  //    with a forbidden domain code point.
  if (result->empty()) return std::nullopt;
  if (std::any_of(result->begin(), result->end(), is_forbidden_domain_code_point)) return std::nullopt;
  // 5. Return result.
  return result;
}

}  // namespace tavoru::base::url_detail
