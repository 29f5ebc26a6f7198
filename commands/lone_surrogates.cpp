#include "commands/lone_surrogates.h"

#include <optional>

namespace tavoru::commands {
namespace {

constexpr std::string_view kReplacementEscape = "\\uFFFD";

// The code unit of the `\uXXXX` escape at `at`, if one starts there.
std::optional<unsigned> escaped_unit(std::string_view json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = json[i];
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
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
    if (!in_string) {
      in_string = c == '"';
      out += c;
      ++at;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out += c;
      ++at;
      continue;
    }
    if (c != '\\' || at + 1 >= json.size()) {
      out += c;
      ++at;
      continue;
    }
    const auto unit = escaped_unit(json, at);
    if (!unit) {
      // Any other escape is two characters; its second one is never a quote
      // that ends the string.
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
    if (is_high(*unit) || is_low(*unit)) {
      out += kReplacementEscape;
    } else {
      out.append(json.substr(at, 6));
    }
    at += 6;
  }
  return out;
}

}  // namespace tavoru::commands
