#include "base/decimal_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tavoru::base {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shape of an unsigned decimal number. It also keeps the decimal
// exponent of the leading significant digit, which tells an overflow from an
// underflow when the value is out of range.
struct DecimalShape {
  bool valid = false;
  bool all_zero = true;
  long long magnitude = 0;
};

DecimalShape check_decimal(std::string_view text) {
  constexpr long long kExponentCeiling = 1'000'000;
  DecimalShape shape;
  std::size_t i = 0;
  std::size_t digits = 0;
  long long significant_integer_digits = 0;
  long long first_fraction_place = 0;  // -1 for tenths, -2 for hundredths, ...
  for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
    if (significant_integer_digits > 0 || text[i] != '0') ++significant_integer_digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (long long place = -1; i < text.size() && is_digit(text[i]); ++i, ++digits, --place) {
      if (first_fraction_place == 0 && text[i] != '0') first_fraction_place = place;
    }
  }
  if (digits == 0) return shape;

  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || !is_digit(text[i])) return shape;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      if (exponent < kExponentCeiling) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  shape.valid = i == text.size();
  shape.all_zero = significant_integer_digits == 0 && first_fraction_place == 0;
  shape.magnitude = (significant_integer_digits > 0 ? significant_integer_digits - 1 : first_fraction_place) + exponent;
  return shape;
}

}  // namespace

std::optional<double> parse_decimal_number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The shape check comes first: from_chars alone would also take words
  // (inf, nan) and hexadecimal digits.
  const DecimalShape shape = check_decimal(text);
  if (!shape.valid) return std::nullopt;

  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (shape.all_zero || shape.magnitude >= 0) return std::nullopt;
    value = 0;
  } else if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace tavoru::base
