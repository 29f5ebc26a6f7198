#pragma once

// The keys a browser gives its page: zoom in, out and back, and reload. Kept
// free of toolkit calls so the rules can be checked on their own.

#include <algorithm>
#include <array>
#include <optional>

namespace tavoru::gtk {

enum class BrowserKey { ZoomIn, ZoomOut, ZoomReset, Reload };

// The zoom levels browsers step through.
inline constexpr std::array<double, 13> kZoomLevels = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                                       1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The next level in the direction of `in` from `current`, which need not be
// one of the levels; the ends stay where they are.
inline double next_zoom_level(double current, bool in) {
  constexpr double kSame = 0.001;
  if (in) {
    const auto* next = std::ranges::find_if(kZoomLevels, [&](double level) { return level > current + kSame; });
    return next == kZoomLevels.end() ? kZoomLevels.back() : *next;
  }
  const auto previous = std::ranges::find_if(kZoomLevels.rbegin(), kZoomLevels.rend(),
                                             [&](double level) { return level < current - kSame; });
  return previous == kZoomLevels.rend() ? kZoomLevels.front() : *previous;
}

struct KeyPress {
  unsigned keyval = 0;  // a GDK key value, ignoring Shift's effect on it
  bool control = false;
  bool alt = false;
};

// GDK key values, repeated here so the rules need no toolkit header.
namespace keys {
inline constexpr unsigned kPlus = 0x02b, kEqual = 0x03d, kMinus = 0x02d, kUnderscore = 0x05f, kZero = 0x030,
                          kLowerR = 0x072, kUpperR = 0x052, kF5 = 0xffc2, kKpAdd = 0xffab, kKpSubtract = 0xffad,
                          kKp0 = 0xffb0, kKpInsert = 0xff9e;
}  // namespace keys

inline std::optional<BrowserKey> browser_key(KeyPress press) {
  using namespace keys;
  if (press.alt) return std::nullopt;
  if (!press.control) return press.keyval == kF5 ? std::optional(BrowserKey::Reload) : std::nullopt;
  switch (press.keyval) {
    case kPlus:
    case kEqual:
    case kKpAdd:
      return BrowserKey::ZoomIn;
    case kMinus:
    case kUnderscore:
    case kKpSubtract:
      return BrowserKey::ZoomOut;
    case kZero:
    case kKp0:
    case kKpInsert:
      return BrowserKey::ZoomReset;
    case kLowerR:
    case kUpperR:
    case kF5:
      return BrowserKey::Reload;
    default:
      return std::nullopt;
  }
}

}  // namespace tavoru::gtk
