#include "base/utf8.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tavoru::base {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Decodes one code point at `pos`. On an invalid sequence, gives the length
// of its maximal subpart (at least 1) with no code point, which is how the
// Encoding Standard's decoder counts its replacement characters.
struct Step {
  std::optional<char32_t> code_point;
  std::size_t length;
};

Step decode_at(std::string_view bytes, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) return {lead, 1};

  std::size_t needed = 0;
  char32_t code_point = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;  // overlong
    if (lead == 0xED) upper = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;  // overlong
    if (lead == 0xF4) upper = 0x8F;  // above U+10FFFF
  } else {
    return {std::nullopt, 1};
  }

  std::size_t length = 1;
  for (std::size_t seen = 0; seen < needed; ++seen) {
    if (pos + length >= bytes.size()) return {std::nullopt, length};
    const std::uint8_t next = byte(pos + length);
    if (next < lower || next > upper) return {std::nullopt, length};
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (next & 0x3F);
    ++length;
  }
  return {code_point, length};
}

bool is_white_space(char32_t c) {
  constexpr std::array<char32_t, 9> kSingles = {0x0020, 0x0085, 0x00A0, 0x1680, 0x2028,
                                                0x2029, 0x202F, 0x205F, 0x3000};
  if (c >= 0x0009 && c <= 0x000D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  for (char32_t single : kSingles) {
    if (c == single) return true;
  }
  return false;
}

// Length of the white-space character ending at `end`, or 0.
std::size_t white_space_before(std::string_view utf8, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<std::uint8_t>(utf8[start]) & 0xC0) != 0x80) break;
  }
  if (start == end) return 0;
  const Step step = decode_at(utf8, start);
  if (!step.code_point || start + step.length != end) return 0;
  return is_white_space(*step.code_point) ? step.length : 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Step step = decode_at(bytes, pos);
    if (!step.code_point) return false;
    pos += step.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Step step = decode_at(bytes, pos);
    if (step.code_point) {
      text.append(bytes.substr(pos, step.length));
    } else {
      text.append(kReplacementCharacter);
    }
    pos += step.length;
  }
  return text;
}

std::string_view first_code_points(std::string_view utf8, std::size_t max_code_points) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < max_code_points && pos < utf8.size(); ++count) {
    pos += decode_at(utf8, pos).length;
  }
  return utf8.substr(0, pos);
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    const Step step = decode_at(utf8, begin);
    if (!step.code_point || !is_white_space(*step.code_point)) break;
    begin += step.length;
  }
  std::size_t end = utf8.size();
  while (end > begin) {
    const std::size_t length = white_space_before(utf8, end);
    if (length == 0) break;
    end -= length;
  }
  return utf8.substr(begin, end - begin);
}

}  // namespace tavoru::base
