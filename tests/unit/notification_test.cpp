/*
 * Checks how avisar shortens its texts, how often it notifies and what it reports back, then how
 * handle_avisar turns that report into a page reply. The fake app records notifications and can
 * fail them or hold their outcomes. An empty optional means the notice was shown; a filled one
 * carries the error text.
 */
#include "commands/notification.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"

namespace tavoru::commands {
namespace {

// n counts pieces, not bytes: times(121, kEmoji) is 121 code points but 484 bytes.
std::string times(std::size_t n, const std::string& piece) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

const std::string kEmoji = "\xF0\x9F\x98\x80";     // U+1F600, four bytes
const std::string kAcute = "\xCC\x81";             // U+0301 COMBINING ACUTE ACCENT
const std::string kEAcute = "\xC3\xA9";            // U+00E9, two bytes
const std::string kCjk = "\xE4\xB8\xAD";           // U+4E2D, three bytes

// The limits are 120 code points for the title and 300 for the body. A combining accent counts on
// its own, so 60 pairs of "e" and accent just fit, while 119 letters plus such a pair lose the
// accent. "linha\n" is six code points, so 60 copies are cut to 50. Whitespace is kept.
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
    // A fresh app for each case keeps the notification count at one and index 0 on the current
    // case.
    fake::TempDir temp;
    fake::FakeApp app(temp.path());
    avisar(app, c.titulo, c.corpo, [](const std::optional<std::string>&) {});
    ASSERT_EQ(app.notifications.size(), 1u);
    EXPECT_EQ(app.notifications[0].title, c.title);
    EXPECT_EQ(app.notifications[0].body, c.body);
  }
}

TEST(Avisar, EveryCallRaisesOneNotification) {
  fake::TempDir temp;
  fake::FakeApp app(temp.path());
  std::vector<std::optional<std::string>> answers;
  const auto keep = [&](const std::optional<std::string>& answer) { answers.push_back(answer); };
  avisar(app, "um", "1", keep);
  // The same text again must not be merged with the first notice.
  avisar(app, "um", "1", keep);
  EXPECT_EQ(app.notifications.size(), 2u);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"notify", "notify"}));
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

// The page can tell the user that the notice did not appear (no
// notification server, notices turned off), in the system's words.
TEST(Avisar, ANoticeTheSystemDidNotShowIsAnError) {
  fake::TempDir temp;
  fake::FakeApp app(temp.path());
  app.fail_notify = true;
  std::vector<std::optional<std::string>> answers;
  avisar(app, "dois", "2", [&](const std::optional<std::string>& answer) { answers.push_back(answer); });
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{
                         "n\xC3\xA3o foi poss\xC3\xADvel mostrar o aviso: notify failed"}));
}

// A notification server answers later: the page's answer waits for it.
TEST(Avisar, ThePageIsAnsweredOnceTheSystemHasAnswered) {
  fake::TempDir temp;
  fake::FakeApp app(temp.path());
  // Outcomes are now stored as callables instead of being reported during the call, like a server
  // that answers late.
  app.hold_notice_outcomes = true;
  std::vector<platform::PageReply> replies;
  const platform::PageCall call{"avisar", {false, R"({"titulo":"t","corpo":"c"})"}, "main", {}, [&](platform::PageReply reply) {
                                  replies.push_back(std::move(reply));
                                }};
  CommandServices program;
  handle_avisar({app, program}, call);
  // Set between the two calls, so the first outcome is a success and the second a failure. Each is
  // settled when its call is made, not when it is told.
  app.fail_notify = true;
  handle_avisar({app, program}, call);
  EXPECT_TRUE(replies.empty());
  ASSERT_EQ(app.held_notice_outcomes.size(), 2u);
  // Told in call order, so replies[0] belongs to the first call.
  for (const auto& tell : app.held_notice_outcomes) tell();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].json, "null");
  EXPECT_FALSE(replies[1].ok);
  // The error reaches the page as a JSON string, hence the inner quotes; success is a bare null.
  EXPECT_EQ(replies[1].json, "\"n\xC3\xA3o foi poss\xC3\xADvel mostrar o aviso: notify failed\"");
}

}  // namespace
}  // namespace tavoru::commands
