// The position file's reader on arbitrary text, and its writer on arbitrary
// numbers: what is read is finite, and what is written reads back as the
// value rounded half to even, sign included.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "state/widget_position.h"

namespace {

using tavoru::state::format_widget_position;
using tavoru::state::parse_widget_position;

bool same_number(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Writes (x, y), reads it back and checks it against the rounding that the
// default floating-point environment does on its own: half to even.
void check_written(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const std::string text = format_widget_position(x, y);
  for (char c : text) {
    if (!(c == '-' || c == ',' || (c >= '0' && c <= '9'))) std::abort();
  }
  const auto read = parse_widget_position(text);
  if (!read || !same_number(read->x, std::nearbyint(x)) || !same_number(read->y, std::nearbyint(y))) std::abort();
  if (format_widget_position(read->x, read->y) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto read = parse_widget_position(text)) {
    if (!std::isfinite(read->x) || !std::isfinite(read->y)) std::abort();
    if (text.find(',') == std::string_view::npos) std::abort();
    check_written(read->x, read->y);
  }
  if (size >= 2 * sizeof(double)) {
    double x = 0;
    double y = 0;
    std::memcpy(&x, data, sizeof x);
    std::memcpy(&y, data + sizeof x, sizeof y);
    check_written(x, y);
  }
  return 0;
}
