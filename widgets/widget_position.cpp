#include "widgets/widget_position.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tavoru::widgets {
namespace {

// Halves go to the even neighbour; the sign survives, so -0.4 stays -0.
double round_half_to_even(double value) {
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  return std::copysign(rounded, value);
}

void append_whole_number(std::string& out, double value) {
  // Fixed notation never switches to an exponent; the largest double has
  // 309 digits.
  std::array<char, 400> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                       round_half_to_even(value), std::chars_format::fixed);
  if (ec == std::errc{}) out.append(buffer.data(), end);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (to_lower_ascii(text[i]) != lower_word[i]) return false;
  }
  return true;
}

// The words the grammar admits. They parse, but a window cannot be placed
// at an infinite or undefined coordinate.
bool is_non_finite_word(std::string_view text) {
  return equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity") ||
         equals_ignoring_ascii_case(text, "nan");
}

// The shape of a decimal number: digits, an optional "." and fraction
// digits (at least one digit in all), an optional exponent. It also keeps
// the decimal exponent of the leading significant digit, which tells an
// overflow from an underflow when the value is out of range.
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

std::optional<double> parse_coordinate(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (is_non_finite_word(text)) return std::nullopt;
  const DecimalShape shape = check_decimal(text);
  if (!shape.valid) return std::nullopt;

  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large is infinite and unusable; too small is zero.
    if (shape.all_zero || shape.magnitude >= 0) return std::nullopt;
    value = 0;
  } else if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::string format_widget_position(double x, double y) {
  std::string text;
  append_whole_number(text, x);
  text += ',';
  append_whole_number(text, y);
  return text;
}

std::optional<platform::LogicalPosition> parse_widget_position(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = parse_coordinate(text.substr(0, comma));
  const auto y = parse_coordinate(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return platform::LogicalPosition{*x, *y};
}

}  // namespace tavoru::widgets
