#include "base/decimal_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace tavoru::base {
namespace {

TEST(DecimalNumber, ReadsEveryShapeOfTheGrammar) {
  const struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"100", 100},    {"100.5", 100.5}, {"+5", 5},          {"-7", -7},      {".5", 0.5},       {"5.", 5},
      {"1E3", 1000},   {"1e+2", 100},    {"1e-2", 0.01},     {"007", 7},      {"0.25", 0.25},    {"2e2", 200},
      {"-0", -0.0},    {"1e-400", 0},    {"-1e-400", -0.0},  {"0e999999999", 0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    const std::optional<double> read = parse_decimal_number(c.text);
    ASSERT_TRUE(read) << c.text;
    EXPECT_DOUBLE_EQ(*read, c.value) << c.text;
    EXPECT_EQ(std::signbit(*read), std::signbit(c.value)) << c.text;
  }
}

TEST(DecimalNumber, RefusesAnythingElse) {
  for (const std::string text : {
           "", " 1", "1 ", "1\n", "+", "-", ".", "+.", "e5", "1e", "1e+", "1e-", "--1", "+-1", "1.2.3", "1,5",
           "1_000", "1'000", "0x10", "0x1p0", "\xD9\xA1", "2f", "2d", "1e5.5", "1e2e2",
           // Numbers to from_chars, but not stored values.
           "inf", "-Infinity", "INF", "nan", "NaN", "+inf", "1e400", "-1e309",
       }) {
    EXPECT_FALSE(parse_decimal_number(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace tavoru::base
