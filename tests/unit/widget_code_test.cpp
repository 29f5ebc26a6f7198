#include "state/widget_code.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tavoru::state {
namespace {

const std::string kToken = "0123456789abcdefABCDEF0123456789";  // 32
const std::string kIdentifier = "painel";                        // 6

TEST(WidgetCode, LengthBoundariesOfBothPieces) {
  struct Case {
    std::size_t identifier_length, token_length;
    bool valid;
  } cases[] = {
      {5, 32, false}, {6, 32, true}, {7, 32, true}, {128, 32, true}, {129, 32, false},
      {6, 31, false}, {6, 33, false}, {6, 0, false}, {0, 32, false}, {1000, 32, false},
  };
  for (const auto& c : cases) {
    const std::string code = std::string(c.identifier_length, 'a') + "." + std::string(c.token_length, 'Z');
    EXPECT_EQ(is_valid_widget_code(code), c.valid) << c.identifier_length << "." << c.token_length;
  }
}

TEST(WidgetCode, CharactersOfEachPiece) {
  struct Case {
    std::string code;
    bool valid;
  } cases[] = {
      {kIdentifier + "." + kToken, true},
      {"AbC123xyz." + kToken, true},
      {"000000." + std::string(32, '9'), true},
      {kIdentifier + "." + "-_" + kToken.substr(2), true},
      {kIdentifier + "." + std::string(32, '-'), true},
      {kIdentifier + "." + std::string(32, '_'), true},
      {"pai-nel." + kToken, false},
      {"pai_nel." + kToken, false},
      {kIdentifier + "." + "+" + kToken.substr(1), false},
      {kIdentifier + "." + "=" + kToken.substr(1), false},
      {kIdentifier + "." + "/" + kToken.substr(1), false},
      {"pain\xC3\xA9l." + kToken, false},                          // é in the identifier
      {kIdentifier + "." + "\xC3\xA9" + kToken.substr(2), false},  // é in the token (two bytes)
      {"painel\xC3\xA9." + kToken.substr(0, 30) + "\xC3\xA9", false},
      {std::string("pain\0l.", 7) + kToken, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_widget_code(c.code), c.valid) << c.code;
}

TEST(WidgetCode, ExactlyOneDotWithTextOnBothSides) {
  for (const std::string& code : std::initializer_list<std::string>{
           kIdentifier + kToken,
           kIdentifier + ".." + kToken.substr(1),
           kIdentifier + "." + kToken.substr(0, 16) + "." + kToken.substr(17),
           "pai.nel." + kToken,
           "." + kIdentifier + kToken,
           kIdentifier + kToken + ".",
           "." + kToken,
           kIdentifier + ".",
           ".",
           "",
       }) {
    EXPECT_FALSE(is_valid_widget_code(code)) << code;
  }
}

TEST(WidgetCode, NothingAroundTheCodeIsForgiven) {
  const std::string code = kIdentifier + "." + kToken;
  for (const std::string& wrapped : {" " + code, code + " ", code + "\n", "\t" + code, "\xEF\xBB\xBF" + code}) {
    EXPECT_FALSE(is_valid_widget_code(wrapped)) << wrapped;
  }
  EXPECT_TRUE(is_valid_widget_code(code));
}

}  // namespace
}  // namespace tavoru::state
