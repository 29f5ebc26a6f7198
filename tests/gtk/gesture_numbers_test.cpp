// A key held down is one gesture however often it repeats; every click and
// every new press is a gesture of its own.

#include "platform/gtk/engine/gesture_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavoru::gtk {
namespace {

TEST(GestureNumbers, AHeldKeyIsOneGestureAndEachNewPressAnother) {
  std::uint64_t last = 0;
  GestureNumbers numbers([&] { return ++last; });
  constexpr unsigned kSpace = 65;
  constexpr unsigned kShift = 50;

  numbers.key_pressed(kSpace);
  const auto held = numbers.current();
  for (int repeat = 0; repeat < 30; ++repeat) {
    numbers.key_pressed(kSpace);
    EXPECT_EQ(numbers.current(), held) << repeat;
  }
  // Another key pressed meanwhile is a new gesture; the first one's repeats
  // after it are not.
  numbers.key_pressed(kShift);
  const auto second = numbers.current();
  EXPECT_NE(second, held);
  numbers.key_pressed(kSpace);
  EXPECT_EQ(numbers.current(), second);

  numbers.key_released(kSpace);
  numbers.key_pressed(kSpace);
  EXPECT_NE(numbers.current(), second) << "released and pressed again";
  const auto third = numbers.current();
  numbers.click();
  EXPECT_NE(numbers.current(), third);

  // Keys released while the window had no keyboard count as released.
  const auto before = numbers.current();
  numbers.keys_lost();
  numbers.key_pressed(kShift);
  EXPECT_NE(numbers.current(), before);
}

TEST(GestureNumbers, OneTheWindowDidNotSeeStillCountsOnce) {
  std::uint64_t last = 0;
  GestureNumbers numbers([&] { return ++last; });
  const auto unseen = numbers.current();
  EXPECT_TRUE(unseen);
  EXPECT_EQ(numbers.current(), unseen);
}

}  // namespace
}  // namespace tavoru::gtk
