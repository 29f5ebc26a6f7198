#include "base/lone_surrogates.h"

#include <charconv>
#include <optional>

namespace tavoru::base {
namespace {

constexpr std::string_view kReplacementEscape = "\\uFFFD";

// The code unit of the `\uXXXX` escape at `at`, if one starts there.
std::optional<unsigned> escaped_unit(std::string_view json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return std::nullopt;
  const char* digits = json.data() + at + 2;
  unsigned unit = 0;
  const auto [end, error] = std::from_chars(digits, digits + 4, unit, 16);
  if (error != std::errc{} || end != digits + 4) return std::nullopt;
  return unit;
}

bool is_high(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string replace_lone_surrogate_escapes(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  bool in_string = false;
  std::size_t at = 0;
  while (at < json.size()) {
    const char c = json[at];
    // An escaped quote is consumed with its escape below, so every quote
    // seen here opens or closes a string.
    if (c == '"') in_string = !in_string;
    if (!in_string || c != '\\') {
      out += c;
      ++at;
      continue;
    }
    const auto unit = escaped_unit(json, at);
    if (!unit) {
      // Any other escape is two characters (one, cut off at the end).
      out.append(json.substr(at, 2));
      at += 2;
      continue;
    }
    if (is_high(*unit)) {
      const auto next = escaped_unit(json, at + 6);
      if (next && is_low(*next)) {
        out.append(json.substr(at, 12));
        at += 12;
        continue;
      }
    }
    out.append(is_high(*unit) || is_low(*unit) ? kReplacementEscape : json.substr(at, 6));
    at += 6;
  }
  return out;
}

}  // namespace tavoru::base
