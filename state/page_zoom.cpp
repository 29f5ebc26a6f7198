#include "state/page_zoom.h"

#include <array>
#include <charconv>
#include <system_error>

#include "base/decimal_number.h"

namespace tavoru::state {
namespace {

std::string format_zoom(const double& zoom) { return format_page_zoom(zoom); }

}  // namespace

constinit const StateFile<double> kZoomFile{"zoom.txt", parse_page_zoom, 1.0, format_zoom};

std::optional<double> parse_page_zoom(std::string_view text) {
  const std::optional<double> zoom = base::parse_decimal_number(text);
  if (!zoom || !(*zoom >= kMinPageZoom && *zoom <= kMaxPageZoom)) return std::nullopt;
  return zoom;
}

std::string format_page_zoom(double zoom) {
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), zoom, std::chars_format::fixed);
  if (error != std::errc{}) return "1";
  return std::string(text.data(), end);
}

}  // namespace tavoru::state
