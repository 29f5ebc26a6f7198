#include "base/url_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/domain_to_ascii.h"
#include "base/url_percent_encoding.h"
#include "base/utf8.h"

// Section "Hosts" of the URL Standard: each function below is one of its
// algorithms, its comments the steps it carries out (validation errors that
// do not fail are left out: nothing here reports them).

namespace tavoru::base::url_detail {
namespace {

constexpr int kEof = -1;

std::vector<std::string_view> strictly_split(std::string_view text, char delimiter) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(delimiter);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

using Ipv6Address = std::array<std::uint16_t, 8>;

// "IPv6 parser".
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  // 1-4. address of eight 0 pieces, pieceIndex 0, compress null, pointer at the start.
  Ipv6Address address{};
  int piece_index = 0;
  std::optional<int> compress;
  std::size_t pointer = 0;
  const auto c_at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : kEof;
  };

  // 5. A leading "::".
  if (c_at(pointer) == ':') {
    if (c_at(pointer + 1) != ':') return std::nullopt;  // 5.1
    pointer += 2;                                         // 5.2
    compress = ++piece_index;                             // 5.3
  }
  // 6. While c is not the EOF code point:
  while (c_at(pointer) != kEof) {
    if (piece_index == 8) return std::nullopt;  // 6.1
    // 6.2. A "::" further on.
    if (c_at(pointer) == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    // 6.3-6.4. Up to four hex digits.
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_ascii_hex_digit(c_at(pointer))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(c_at(pointer)));
      ++pointer;
      ++length;
    }
    // 6.5. An IPv4 address in the last two pieces.
    if (c_at(pointer) == '.') {
      if (length == 0) return std::nullopt;     // 6.5.1
      pointer -= length;                         // 6.5.2
      if (piece_index > 6) return std::nullopt;  // 6.5.3
      int numbers_seen = 0;                      // 6.5.4
      while (c_at(pointer) != kEof) {            // 6.5.5
        std::optional<unsigned> ipv4_piece;      // 6.5.5.1
        if (numbers_seen > 0) {                  // 6.5.5.2
          if (c_at(pointer) != '.' || numbers_seen >= 4) return std::nullopt;
          ++pointer;
        }
        if (!is_ascii_digit(c_at(pointer))) return std::nullopt;  // 6.5.5.3
        while (is_ascii_digit(c_at(pointer))) {                    // 6.5.5.4
          const auto number = static_cast<unsigned>(c_at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);  // 6.5.5.5
        ++numbers_seen;                                                // 6.5.5.6
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;     // 6.5.5.7
      }
      if (numbers_seen != 4) return std::nullopt;  // 6.5.6
      break;                                        // 6.5.7
    }
    if (c_at(pointer) == ':') {  // 6.6
      ++pointer;
      if (c_at(pointer) == kEof) return std::nullopt;
    } else if (c_at(pointer) != kEof) {  // 6.7
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);  // 6.8
    ++piece_index;                                             // 6.9
  }

  // 7. Move the pieces after compress to the end.
  if (compress) {
    int swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {  // 8
    return std::nullopt;
  }
  return address;  // 9
}

// "IPv6 serializer", with the host serializer's brackets.
std::string serialize_ipv6(const Ipv6Address& address) {
  // 2-3. compress: the first of the first longest run of more than one 0 piece.
  std::optional<std::size_t> compress;
  std::size_t longest = 1;
  for (std::size_t start = 0; start < address.size();) {
    std::size_t end = start;
    while (end < address.size() && address[end] == 0) ++end;
    if (end - start > longest) {
      compress = start;
      longest = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string output = "[";
  bool ignore0 = false;  // 4
  // 5. For each pieceIndex in the range 0 to 7:
  for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
    if (ignore0 && address[piece_index] == 0) continue;  // 5.1
    ignore0 = false;                                     // 5.2
    if (compress == piece_index) {                       // 5.3
      output += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    // 5.4. The shortest lowercase hexadecimal number.
    std::string piece;
    for (unsigned value = address[piece_index]; value != 0 || piece.empty(); value >>= 4) {
      piece.insert(piece.begin(), kHex[value & 0xF]);
    }
    output += piece;
    if (piece_index != 7) output += ':';  // 5.5
  }
  return output + "]";
}

// Numbers beyond this only ever fail, so digits stop growing the value here.
constexpr std::uint64_t kIpv4NumberCeiling = std::uint64_t{1} << 40;

// "IPv4 number parser" (the validation-error flag is not needed).
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;  // 1
  unsigned radix = 10;                     // 3
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {  // 4
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {  // 5
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;  // 6
  // 7-8. Only radix-R digits, read as a number in radix R.
  std::uint64_t output = 0;
  for (char c : input) {
    const bool is_digit = radix == 16 ? is_ascii_hex_digit(c) : (c >= '0' && c < static_cast<char>('0' + radix));
    if (!is_digit) return std::nullopt;
    output = std::min(output * radix + static_cast<unsigned>(hex_value(c)), kIpv4NumberCeiling);
  }
  return output;  // 9
}

// "ends in a number checker".
bool ends_in_a_number(std::string_view input) {
  auto parts = strictly_split(input, '.');  // 1
  if (parts.back().empty()) {               // 2
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();  // 3
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return is_ascii_digit(c); })) {
    return true;  // 4
  }
  return parse_ipv4_number(last).has_value();  // 5-6
}

// "IPv4 parser".
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = strictly_split(input, '.');              // 1
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();  // 2
  if (parts.size() > 4) return std::nullopt;            // 3
  std::vector<std::uint64_t> numbers;                   // 4
  for (std::string_view part : parts) {                 // 5
    const auto result = parse_ipv4_number(part);
    if (!result) return std::nullopt;
    numbers.push_back(*result);
  }
  // 7. Any but the last above 255 fails.
  if (std::any_of(numbers.begin(), numbers.end() - 1, [](std::uint64_t n) { return n > 255; })) return std::nullopt;
  // 8. The last fills the bytes the others leave.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();  // 9
  numbers.pop_back();                   // 10
  for (std::size_t counter = 0; counter < numbers.size(); ++counter) {  // 11-12
    ipv4 += numbers[counter] << (8 * (3 - counter));
  }
  return static_cast<std::uint32_t>(ipv4);  // 13
}

// "IPv4 serializer".
std::string serialize_ipv4(std::uint32_t address) {
  std::string output;
  for (int shift = 24; shift >= 0; shift -= 8) {
    output += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) output += '.';
  }
  return output;
}

// "opaque-host parser".
std::optional<std::string> parse_opaque_host(std::string_view input) {
  // 1. A forbidden host code point fails.
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) return std::nullopt;
  // 4. UTF-8 percent-encode input using the C0 control percent-encode set.
  std::string host;
  for (char c : input) append_percent_encoded(host, static_cast<unsigned char>(c), EncodeSet::C0Control);
  return host;
}

}  // namespace

// "host parser", then the host serializer on its result.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  // 1. "[...]": the IPv6 parser on what the brackets hold.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  // 2. Hosts of non-special URLs are opaque.
  if (is_opaque) return parse_opaque_host(input);
  // 3. The callers never pass an empty input here.
  if (input.empty()) return std::nullopt;
  // 4. domain: UTF-8 decode without BOM of the percent-decoding of input.
  const std::string domain = to_valid_utf8(percent_decode(input));
  // 5-6. asciiDomain: domain to ASCII of domain, which may fail.
  const auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  // 7. A domain that ends in a number is an IPv4 address or nothing.
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii_domain;  // 8
}

}  // namespace tavoru::base::url_detail
