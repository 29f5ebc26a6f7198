#pragma once

// The engine says only whether the user started a request; each such one
// counts as a gesture of its own, numbered across the application.

#include <cstdint>

#include "platform/api.h"

namespace tavoru::win32::webview2 {

inline platform::UserGesture gesture_if(bool user_initiated) {
  static std::uint64_t last = 0;
  if (!user_initiated) return std::nullopt;
  return ++last;
}

}  // namespace tavoru::win32::webview2
