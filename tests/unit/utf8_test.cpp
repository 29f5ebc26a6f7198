#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tavoru::base {
namespace {

using namespace std::string_literals;

TEST(Utf8, ValidityIsStrict) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"Abrindo o Tavoru\xE2\x80\xA6", true},
      {"\x00"s, true},
      {"\xF4\x8F\xBF\xBF", true},     // U+10FFFF
      {"\xF0\x9F\x98\x80", true},     // U+1F600
      {"\xEF\xBB\xBF", true},         // U+FEFF
      {"\xC0\xAF", false},            // overlong "/"
      {"\xC1\xBF", false},            // overlong
      {"\xE0\x80\xAF", false},        // overlong
      {"\xF0\x80\x80\xAF", false},    // overlong
      {"\xED\xA0\x80", false},        // U+D800
      {"\xED\xBF\xBF", false},        // U+DFFF
      {"\xF4\x90\x80\x80", false},    // U+110000
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},                // lone continuation
      {"\xE2\x80", false},            // truncated
      {"a\xC3", false},               // truncated at the end
      {"\xC3\xA9\xC3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8, ReplacesEachMaximalSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"ok", "ok"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xE2\x80", fffd},                       // one truncated sequence, one replacement
      {"\xE2\x80" "A", fffd + "A"},
      {"\xF0\x9F\x98", fffd},
      {"\xC0\xAF", fffd + fffd},                // C0 never starts a sequence
      {"\xED\xA0\x80", fffd + fffd + fffd},     // surrogate: ED then two lone continuations
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xE0\x80\xAF", fffd + fffd + fffd},
      {"\xF1\x80\x80\xE1\x80\xC2", fffd + fffd + fffd},
      {"\x80\x80", fffd + fffd},
      {"\xC3\xA9\xC3", "\xC3\xA9" + fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.bytes)));
  }
}

TEST(Utf8, FirstCodePointsCutsOnlyBetweenCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80z";  // a é … 😀 z
  EXPECT_EQ(first_code_points(text, 0), "");
  EXPECT_EQ(first_code_points(text, 1), "a");
  EXPECT_EQ(first_code_points(text, 2), "a\xC3\xA9");
  EXPECT_EQ(first_code_points(text, 3), "a\xC3\xA9\xE2\x80\xA6");
  EXPECT_EQ(first_code_points(text, 4), "a\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80");
  EXPECT_EQ(first_code_points(text, 5), text);
  EXPECT_EQ(first_code_points(text, 100), text);
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnlyAtTheEnds) {
  struct Case {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"  100,200 ", "100,200"},
      {"code\r\n", "code"},
      {"\t\n\v\f\r x \t\n\v\f\r", "x"},
      {"a b\tc", "a b\tc"},                                  // inner white space stays
      {"\xC2\x85\xC2\xA0x\xE1\x9A\x80", "x"},                // U+0085 U+00A0 ... U+1680
      {"\xE2\x80\x80x\xE2\x80\x8A", "x"},                    // U+2000, U+200A
      {"\xE2\x80\xA8\xE2\x80\xA9x\xE2\x80\xAF", "x"},        // U+2028 U+2029 U+202F
      {"\xE2\x81\x9Fx\xE3\x80\x80", "x"},                    // U+205F, U+3000
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},                    // U+FEFF stays
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // U+200B is not white space
      {"\x1Cx\x1F", "\x1Cx\x1F"},                            // information separators are not
      {" \xC3\xA9 ", "\xC3\xA9"},
      {" \t \xE3\x80\x80 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace tavoru::base
