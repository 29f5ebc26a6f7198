#include "main_window/page_zoom.h"

#include <array>
#include <charconv>
#include <cmath>

#include "state/state_files.h"

namespace tavoru::main_window {

std::optional<double> parse_page_zoom(std::string_view text) {
  // Only what the writer writes, and numbers typed the same way by hand:
  // no sign, exponent, hexadecimal, blank or word (inf, nan).
  const auto plain = [](std::string_view digits) {
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.empty() || !plain(whole) || !plain(fraction) || (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  double zoom = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), zoom, std::chars_format::fixed);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!(zoom >= kMinPageZoom && zoom <= kMaxPageZoom)) return std::nullopt;
  return zoom;
}

std::string format_page_zoom(double zoom) {
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), zoom, std::chars_format::fixed);
  if (error != std::errc{}) return "1";
  return std::string(text.data(), end);
}

double remembered_page_zoom(platform::App& app) {
  return parse_page_zoom(state::read_state_file(app, state::kZoomFile)).value_or(1.0);
}

void remember_page_zoom(platform::App& app, double zoom) {
  // An engine that reports a zoom out of range gets it back next time as
  // the nearest one in range. A zoom that cannot be stored is only lost at
  // the next start.
  if (!std::isfinite(zoom)) return;
  const double kept = std::fmin(std::fmax(zoom, kMinPageZoom), kMaxPageZoom);
  state::write_state_file(app, state::kZoomFile, format_page_zoom(kept)).drop();
}

}  // namespace tavoru::main_window
