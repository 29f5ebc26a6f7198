#include "commands/widget_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/service_config.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::commands {
namespace {

namespace fs = std::filesystem;

const std::string kCode = "painel01.0123456789abcdef-_CDEF0123456789";
const std::string kInvalid = "c\xC3\xB3" "digo inv\xC3\xA1lido";
const std::string kRefreshScript = "typeof window.tudoTavoru === 'function' && window.tudoTavoru()";

std::string page_for(const std::string& code) { return std::string(app::kServiceOrigin) + "/mesa/?t=" + code; }

class WidgetCommands : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fs::path dir = temp.path() / "app.tavoru.windows";
  fake::FakeApp app{dir};

  void SetUp() override { fs::create_directories(dir); }
  void store(const std::string& bytes) {
    std::ofstream out(dir / "widget.txt", std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string stored() {
    std::ifstream in(dir / "widget.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fake::FakeWindow* widget() { return app.fake_window("widgets"); }
};

TEST_F(WidgetCommands, MalformedCodesAreRefusedAndChangeNothing) {
  store(kCode);
  for (const std::string& t : std::vector<std::string>{
           "", " ", kCode + " ", " " + kCode, kCode + "\n", "abcde." + kCode.substr(9),
           std::string(129, 'a') + kCode.substr(8), kCode.substr(0, kCode.size() - 1), kCode + "a",
           "pai-nel01" + kCode.substr(8), "pain\xC3\xA9l01" + kCode.substr(8), kCode.substr(9), "painel01.",
           "painel01" + kCode.substr(9), "painel01.." + kCode.substr(10), "\xEF\xBB\xBF" + kCode}) {
    EXPECT_EQ(ligar_widget(app, t), kInvalid) << t;
  }
  EXPECT_EQ(stored(), kCode);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(WidgetCommands, AValidCodeIsStoredAndOpened) {
  EXPECT_EQ(ligar_widget(app, kCode), std::nullopt);
  EXPECT_EQ(stored(), kCode);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->settings.url, page_for(kCode));
}

TEST_F(WidgetCommands, TheSameCodeIsNotWrittenAgainButOpenedAgain) {
  store(" " + kCode + "\r\n");  // reads back as the code itself
  EXPECT_EQ(ligar_widget(app, kCode), std::nullopt);
  EXPECT_EQ(ligar_widget(app, kCode), std::nullopt);
  EXPECT_EQ(stored(), " " + kCode + "\r\n");
  EXPECT_EQ(app.windows.size(), 1u);
  EXPECT_EQ(widget()->navigations, std::vector<std::string>{page_for(kCode)});
}

TEST_F(WidgetCommands, ACodeDifferingOnlyInCaseIsANewCode) {
  std::string upper = kCode;
  upper[0] = 'P';
  EXPECT_EQ(ligar_widget(app, kCode), std::nullopt);
  EXPECT_EQ(ligar_widget(app, upper), std::nullopt);
  EXPECT_EQ(stored(), upper);
  EXPECT_EQ(widget()->navigations, std::vector<std::string>{page_for(upper)});
}

TEST_F(WidgetCommands, AFailedWriteOpensWhatTheFileStillHolds) {
  const std::string older = "antigo1.ZYXWVUTSRQPONMLKJIHGFEDCBA987654";
  store(older);
  fs::create_directories(dir / "widget.txt.tmp");  // the new code cannot be staged
  EXPECT_EQ(ligar_widget(app, kCode), std::nullopt);
  EXPECT_EQ(stored(), older);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->settings.url, page_for(older));
}

TEST_F(WidgetCommands, AFailedWriteWithNothingStoredOpensNothing) {
  fs::remove_all(dir);
  std::ofstream(dir) << "a file in the way";
  EXPECT_EQ(ligar_widget(app, kCode), std::nullopt);
  EXPECT_TRUE(app.windows.empty());
}

TEST_F(WidgetCommands, RefreshRunsTheHookScriptInTheWidgetPage) {
  EXPECT_EQ(ligar_widget(app, kCode), std::nullopt);
  app.calls.clear();
  atualizar_widgets(app);
  EXPECT_EQ(widget()->scripts, std::vector<std::string>{kRefreshScript});
  EXPECT_EQ(app.calls, std::vector<std::string>{"window widgets eval"});

  widget()->fail_eval = true;
  atualizar_widgets(app);  // nothing to report
  widget()->request_close();
  atualizar_widgets(app);  // hidden, not gone: still refreshed
  EXPECT_EQ(app.calls.size(), 4u);
}

TEST_F(WidgetCommands, RefreshWithoutAWidgetWindowOpensNothing) {
  store(kCode);
  atualizar_widgets(app);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(app.windows.empty());
}

}  // namespace
}  // namespace tavoru::commands
