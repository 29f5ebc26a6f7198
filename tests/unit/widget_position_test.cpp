#include "widgets/widget_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace tavoru::widgets {
namespace {

std::string shown(const std::optional<platform::LogicalPosition>& p) {
  if (!p) return "(nothing)";
  std::string text = "(";
  text += std::to_string(p->x) + ", " + std::to_string(p->y) + ")";
  return text;
}

TEST(FormatWidgetPosition, RoundsHalvesToEvenAndKeepsTheSign) {
  struct Case {
    double x, y;
    const char* text;
  } cases[] = {
      {1235.5, 23.4, "1236,23"},
      {-0.4, 2.5, "-0,2"},
      {1.5, 2.5, "2,2"},
      {0.5, -0.5, "0,-0"},
      {3.5, -2.5, "4,-2"},
      {-1.5, -3.5, "-2,-4"},
      {1236, 24, "1236,24"},
      {-1500, 200, "-1500,200"},
      {0, 0, "0,0"},
      {0.49999999999999994, 1.5000000000000002, "0,2"},
      {2.5000001, -2.4999999, "3,-2"},
      {1e20, -4503599627370497.0, "100000000000000000000,-4503599627370497"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_widget_position(c.x, c.y), c.text) << c.x << "," << c.y;
}

TEST(ParseWidgetPosition, AcceptsDecimalNumbersOnBothSidesOfTheFirstComma) {
  struct Case {
    const char* text;
    double x, y;
  } cases[] = {
      {"100,200", 100, 200},
      {"100.5,2e2", 100.5, 200},
      {"-1500,200", -1500, 200},
      {"+5,-7", 5, -7},
      {".5,5.", 0.5, 5},
      {"1E3,1e+2", 1000, 100},
      {"1e-2,0.25", 0.01, 0.25},
      {"007,0009", 7, 9},
      {"-0,0", 0, 0},
      {"1e-400,5", 0, 5},  // too small to tell from zero
      {"1236,24", 1236, 24},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_widget_position(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_DOUBLE_EQ(parsed->x, c.x) << c.text;
    EXPECT_DOUBLE_EQ(parsed->y, c.y) << c.text;
  }
  EXPECT_TRUE(std::signbit(parse_widget_position("-0,0")->x));
}

TEST(ParseWidgetPosition, RefusesAnythingElse) {
  for (const char* text : {
           "", ",", "100", "100, 200", "100 ,200", " 100,200", "100,200 ", "100,200\n", "1,2,3", "1,000,2",
           "100;200", ",100", "100,", "abc", "abc,def", "0x10,5", "1e,5", "1e+,5", "e5,1", ".,1", "+,1", "-,1",
           "--1,2", "+-1,2", "1.2.3,4", "1_000,2", "1'000,2", "\xD9\xA1,2", "5,2f", "5,2d", "5,1e5.5",
           // Parsed as numbers, but no window can stand at such a place.
           "inf,5", "5,nan", "-Infinity,1", "INF,2", "NaN,NaN", "+inf,0", "1e400,0", "0,-1e309",
       }) {
    EXPECT_FALSE(parse_widget_position(text)) << text << " gave " << shown(parse_widget_position(text));
  }
}

TEST(WidgetPosition, EveryFormattedPositionReadsBack) {
  for (const auto& [x, y] : {std::pair{1854 / 1.5, 36 / 1.5}, {-1500.0, 200.0}, {-0.4, 2.5}, {7e15, -7e15}}) {
    const auto parsed = parse_widget_position(format_widget_position(x, y));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->x, std::nearbyint(x));
    EXPECT_EQ(parsed->y, std::nearbyint(y));
  }
}

}  // namespace
}  // namespace tavoru::widgets
