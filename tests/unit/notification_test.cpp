#include "commands/notification.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fake/fake_platform.h"

namespace tavoru::commands {
namespace {

std::string times(std::size_t n, const std::string& piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

const std::string kEmoji = "\xF0\x9F\x98\x80";     // U+1F600, four bytes
const std::string kAcute = "\xCC\x81";             // U+0301 COMBINING ACUTE ACCENT
const std::string kEAcute = "\xC3\xA9";            // U+00E9, two bytes
const std::string kCjk = "\xE4\xB8\xAD";           // U+4E2D, three bytes

TEST(Avisar, TitleAndBodyAreCutByCodePoints) {
  struct Case {
    std::string titulo, corpo;
    std::string title, body;
  } cases[] = {
      {times(120, "a"), times(300, "b"), times(120, "a"), times(300, "b")},
      {times(121, "a"), times(301, "b"), times(120, "a"), times(300, "b")},
      {times(119, "a") + kEmoji + "z", times(299, "b") + kEmoji + "z", times(119, "a") + kEmoji,
       times(299, "b") + kEmoji},
      {times(121, kEmoji), times(301, kEmoji), times(120, kEmoji), times(300, kEmoji)},
      {times(121, kEAcute), times(301, kCjk), times(120, kEAcute), times(300, kCjk)},
      {times(60, "e" + kAcute), times(150, "e" + kAcute), times(60, "e" + kAcute), times(150, "e" + kAcute)},
      {times(119, "a") + "e" + kAcute, times(299, "b") + "e" + kAcute, times(119, "a") + "e", times(299, "b") + "e"},
      {"linha\nlinha", times(60, "linha\n"), "linha\nlinha", times(50, "linha\n")},
      {"  com brancos  ", "\t\r\n", "  com brancos  ", "\t\r\n"},
      {"", "", "", ""},
      {"", "corpo", "", "corpo"},
  };
  for (const auto& c : cases) {
    fake::TempDir temp;
    fake::FakeApp app(temp.path());
    avisar(app, c.titulo, c.corpo);
    ASSERT_EQ(app.notifications.size(), 1u);
    EXPECT_EQ(app.notifications[0].title, c.title);
    EXPECT_EQ(app.notifications[0].body, c.body);
  }
}

TEST(Avisar, EveryCallRaisesOneNotificationAndFailuresAreSilent) {
  fake::TempDir temp;
  fake::FakeApp app(temp.path());
  avisar(app, "um", "1");
  avisar(app, "um", "1");
  app.fail_notify = true;
  avisar(app, "dois", "2");
  EXPECT_EQ(app.notifications.size(), 2u);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"notify", "notify", "notify"}));
}

}  // namespace
}  // namespace tavoru::commands
