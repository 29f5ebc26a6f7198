// The page channel's one-string calls: what the bridge's world posts comes
// apart into the same token, origin, name and arguments, whatever the name
// and the arguments hold.

#include "platform/gtk/engine/page_channel_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavoru::gtk::parse_channel_message;

TEST(PageChannelMessage, NamesAndArgumentsComeBackAsThePageGaveThem) {
  struct Case {
    std::string posted, command, arguments;
  } cases[] = {
      {"t-1\nhttps://a.example\nversao_app\n{}", "versao_app", "{}"},
      {"t-1\nhttps://a.example\napp%3Aname\n{\"x\":\"linha\\nnova\"}", "app:name", "{\"x\":\"linha\\nnova\"}"},
      // JSON text may hold raw line feeds between its tokens.
      {"t-1\nhttps://a.example\navisar\n{\n\"titulo\": \"a\"\n}", "avisar", "{\n\"titulo\": \"a\"\n}"},
      {"t-1\nhttps://a.example\nligar_widget%0A\nnull", "ligar_widget\n", "null"},
      {"t-1\nhttps://a.example\navisar%00x\n{}", std::string("avisar\0x", 8), "{}"},
      {"t-1\nhttps://a.example\na%C3%A7%C3%A3o%25\n", "a\xC3\xA7\xC3\xA3o%", ""},
      {"t-1\nhttps://a.example\n\n{}", "", "{}"},
  };
  for (const auto& c : cases) {
    const auto message = parse_channel_message(c.posted);
    ASSERT_TRUE(message) << c.posted;
    EXPECT_EQ(message->token, "t-1");
    EXPECT_EQ(message->origin, "https://a.example");
    EXPECT_EQ(message->command, c.command) << c.posted;
    EXPECT_EQ(message->arguments, c.arguments) << c.posted;
  }
}

TEST(PageChannelMessage, AnythingElseIsRefused) {
  for (const std::string posted : {"", "t-1", "t-1\nhttps://a.example", "t-1\nhttps://a.example\nversao_app",
                                   "t-1\nhttps://a.example\n%zz\n{}", "t-1\nhttps://a.example\nab%4\n{}"}) {
    EXPECT_FALSE(parse_channel_message(posted)) << posted;
  }
}

}  // namespace

namespace {

using tavoru::gtk::parse_history_notice;

TEST(PageChannelMessage, AHistoryNoticeNamesItsViewAndOriginAndIsNoCall) {
  const auto notice = parse_history_notice("history\nt-1\nhttps://tavoru.com.br");
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->token, "t-1");
  EXPECT_EQ(notice->origin, "https://tavoru.com.br");
  for (const std::string posted : {"", "history", "history\nt-1", "history\nt-1\nhttps://a.example\nmais",
                                   "History\nt-1\nhttps://a.example", "t-1\nhttps://a.example\nversao_app\n{}"}) {
    EXPECT_FALSE(parse_history_notice(posted)) << posted;
  }
}

}  // namespace
