#include "base/domain_to_ascii.h"

#include <algorithm>

#include "base/url_percent_encoding.h"
#include "base/uts46/to_ascii.h"

namespace tavoru::base::url_detail {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether some label, split strictly on ".", starts with "xn--" in any case.
bool has_ace_label(std::string_view domain) {
  for (std::size_t start = 0; start <= domain.size();) {
    const std::size_t end = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, end - start);
    if (label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' && label[2] == '-' &&
        label[3] == '-') {
      return true;
    }
    start = end + 1;
  }
  return false;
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
  std::optional<std::string> result =
      (is_ascii(domain) && !has_ace_label(domain)) ? ascii_lowercase(domain) : uts46::to_ascii(domain);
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
