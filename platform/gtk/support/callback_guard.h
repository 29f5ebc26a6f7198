#pragma once

// Toolkit callbacks are C frames: an exception must never unwind through
// them. Whatever escapes the program's code is reported and stopped here.

#include <cstdio>
#include <exception>
#include <utility>

namespace tavoru::gtk {

template <class Body>
void guard_callback(const char* where, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavoru: %s: %s\n", where, error.what());
  } catch (...) {
    std::fprintf(stderr, "tavoru: %s: unknown exception\n", where);
  }
}

}  // namespace tavoru::gtk
