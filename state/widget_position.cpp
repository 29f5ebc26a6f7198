/*
 * Turns a window position into "x,y" text and back, and binds both directions to the position
 * file. Writing rounds to whole numbers, so a stored position can differ slightly from the one
 * given; reading needs both numbers or gives nothing.
 */
#include "state/widget_position.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/decimal_number.h"

namespace tavoru::state {
namespace {

// Halves go to the even neighbour; the sign survives, so -0.4 stays -0.
double round_half_to_even(double value) {
  if (!std::isfinite(value)) return value;
  // floor goes down for negatives too, so the fraction is never below 0. 2.5 gives 2 and 0.5, and
  // 2 is even, so it stays 2; 3.5 goes up to 4. For -0.4 the floor is -1 and the fraction 0.6,
  // giving 0, to which copysign returns the minus sign.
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

std::string format_position(const platform::LogicalPosition& position) {
  return format_widget_position(position.x, position.y);
}

}  // namespace

// Constant initialisation makes this ready before any dynamic initialiser in another file can read
// it.
constinit const StateFile<platform::LogicalPosition> kPositionFile{"posicao.txt", parse_widget_position, std::nullopt,
                                                         format_position};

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
  const auto x = base::parse_decimal_number(text.substr(0, comma));
  const auto y = base::parse_decimal_number(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return platform::LogicalPosition{*x, *y};
}

}  // namespace tavoru::state
