#include "platform/win32/system/wide_text.h"

#include <gtest/gtest.h>

namespace tavoru::win32 {
namespace {

struct ToUtf8Case {
  const char* what;
  std::wstring utf16;
  std::string utf8;
};

TEST(WideText, SystemTextBecomesUtf8WithLoneSurrogatesReplaced) {
  const ToUtf8Case cases[] = {
      {"ascii and accents", L"C:\\Usuários\\joão", "C:\\Usu\xC3\xA1rios\\jo\xC3\xA3o"},
      {"pair outside the basic plane", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'},
       "a\xF0\x9F\x98\x80" "b"},
      {"lone high surrogate at the end", std::wstring{L'x', wchar_t(0xD800)}, "x\xEF\xBF\xBD"},
      {"lone low surrogate", std::wstring{wchar_t(0xDC00), L'y'}, "\xEF\xBF\xBDy"},
      {"two high surrogates then a low one", std::wstring{wchar_t(0xD800), wchar_t(0xD83D), wchar_t(0xDE00)},
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"three-byte and embedded NUL", std::wstring{wchar_t(0x20AC), L'\0', wchar_t(0xFFFF)},
       std::string("\xE2\x82\xAC\0\xEF\xBF\xBF", 7)},
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf8(c.utf16), c.utf8) << c.what;
}

TEST(WideText, ProgramTextBecomesUtf16AndRoundTrips) {
  const std::string valid = "sa\xC3\xAD" "da \xF0\x9F\x98\x80 \xE2\x82\xAC";
  EXPECT_EQ(to_wide(valid), (std::wstring{L's', L'a', wchar_t(0xED), L'd', L'a', L' ', wchar_t(0xD83D),
                                          wchar_t(0xDE00), L' ', wchar_t(0x20AC)}));
  EXPECT_EQ(to_utf8(to_wide(valid)), valid);
  // A cut UTF-8 sequence and a stray continuation byte.
  EXPECT_EQ(to_wide("a\xE2\x82" "b\x80"), (std::wstring{L'a', wchar_t(0xFFFD), L'b', wchar_t(0xFFFD)}));
}

TEST(WideText, FittingNeverSplitsASurrogatePair) {
  const std::wstring text{L'a', L'b', wchar_t(0xD83D), wchar_t(0xDE00), L'c'};
  EXPECT_EQ(fit_utf16(text, 10), text);
  EXPECT_EQ(fit_utf16(text, 5), text);
  EXPECT_EQ(fit_utf16(text, 4), text.substr(0, 4));
  EXPECT_EQ(fit_utf16(text, 3), text.substr(0, 2)) << "the high half alone would be a broken character";
  EXPECT_EQ(fit_utf16(text, 2), text.substr(0, 2));
  EXPECT_EQ(fit_utf16(text, 0), std::wstring());
}

}  // namespace
}  // namespace tavoru::win32
