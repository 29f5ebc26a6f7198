#include "commands/widget_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/service_config.h"
#include "tests/fake/stored_state.h"

namespace tavoru::commands {
namespace {

namespace fs = std::filesystem;

const std::string kInvalid = "c\xC3\xB3" "digo inv\xC3\xA1lido";
const std::string kRefreshScript = "typeof window.tudoTavoru === 'function' && window.tudoTavoru()";

std::string page_for(const std::string& code) { return std::string(base::kServiceOrigin) + "/mesa/?t=" + code; }

class WidgetCommands : public fake::StoredStateTest {
 protected:
  void SetUp() override { fs::create_directories(dir); }
  void store(const std::string& bytes) { StoredStateTest::store("widget.txt", bytes); }
  std::string stored() { return StoredStateTest::stored("widget.txt"); }
  fake::FakeWindow* widget() { return app.fake_window("widgets"); }
};

TEST_F(WidgetCommands, MalformedCodesAreRefusedAndChangeNothing) {
  store(fake::kWidgetCode);
  for (const std::string& t : std::vector<std::string>{
           "", " ", fake::kWidgetCode + " ", " " + fake::kWidgetCode, fake::kWidgetCode + "\n", "abcde." + fake::kWidgetCode.substr(9),
           std::string(129, 'a') + fake::kWidgetCode.substr(8), fake::kWidgetCode.substr(0, fake::kWidgetCode.size() - 1), fake::kWidgetCode + "a",
           "pai-nel01" + fake::kWidgetCode.substr(8), "pain\xC3\xA9l01" + fake::kWidgetCode.substr(8), fake::kWidgetCode.substr(9), "painel01.",
           "painel01" + fake::kWidgetCode.substr(9), "painel01.." + fake::kWidgetCode.substr(10), "\xEF\xBB\xBF" + fake::kWidgetCode}) {
    EXPECT_EQ(ligar_widget(app, t), kInvalid) << t;
  }
  EXPECT_EQ(stored(), fake::kWidgetCode);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(WidgetCommands, AValidCodeIsStoredAndOpened) {
  EXPECT_EQ(ligar_widget(app, fake::kWidgetCode), std::nullopt);
  EXPECT_EQ(stored(), fake::kWidgetCode);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->settings.url, page_for(fake::kWidgetCode));
}

TEST_F(WidgetCommands, TheSameCodeIsNotWrittenAgainButOpenedAgain) {
  store(" " + fake::kWidgetCode + "\r\n");  // reads back as the code itself
  EXPECT_EQ(ligar_widget(app, fake::kWidgetCode), std::nullopt);
  EXPECT_EQ(ligar_widget(app, fake::kWidgetCode), std::nullopt);
  EXPECT_EQ(stored(), " " + fake::kWidgetCode + "\r\n");
  EXPECT_EQ(app.windows.size(), 1u);
  EXPECT_EQ(widget()->navigations, std::vector<std::string>{page_for(fake::kWidgetCode)});
}

TEST_F(WidgetCommands, ACodeDifferingOnlyInCaseIsANewCode) {
  std::string upper = fake::kWidgetCode;
  upper[0] = 'P';
  EXPECT_EQ(ligar_widget(app, fake::kWidgetCode), std::nullopt);
  EXPECT_EQ(ligar_widget(app, upper), std::nullopt);
  EXPECT_EQ(stored(), upper);
  EXPECT_EQ(widget()->navigations, std::vector<std::string>{page_for(upper)});
}

const std::string kNotStored = "n\xC3\xA3o foi poss\xC3\xADvel guardar o c\xC3\xB3" "digo: ";

// The page learns that the widgets would not come back at the next start.
TEST_F(WidgetCommands, ACodeThatCannotBeStoredIsAnErrorInTheSystemsWords) {
  // Root writes in any folder: a file in the folder's place stops it.
  fs::remove_all(dir);
  std::ofstream(dir) << "a file in the way";
  const auto answer = ligar_widget(app, fake::kWidgetCode);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->starts_with(kNotStored)) << *answer;
  EXPECT_NE(answer->find(std::system_category().message(ENOTDIR)), std::string::npos) << *answer;
  EXPECT_EQ(answer->find(temp.path().string()), std::string::npos) << "no folder of the user's: " << *answer;
  EXPECT_TRUE(app.windows.empty());
}

TEST_F(WidgetCommands, AFailedWriteOpensWhatTheFileStillHolds) {
  // The code file is linked to a name so long that no staging name fits
  // beside it: it reads, but it takes no new content.
  const fs::path kept = temp.path() / std::string(250, 'w');
  std::ofstream(kept) << fake::kWidgetCode;
  fs::create_symlink(kept, dir / "widget.txt");
  std::string other = fake::kWidgetCode;
  other[0] = 'P';
  const auto answer = ligar_widget(app, other);
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->find(std::system_category().message(ENAMETOOLONG)), std::string::npos) << *answer;
  EXPECT_EQ(stored(), fake::kWidgetCode);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->settings.url, page_for(fake::kWidgetCode));
}

TEST_F(WidgetCommands, ALinkedCodeFileIsReadAndWrittenThrough) {
  const fs::path kept = temp.path() / "dotfiles" / "widget.txt";
  fs::create_directories(kept.parent_path());
  std::ofstream(kept) << fake::kWidgetCode;
  fs::create_directories(dir);
  fs::create_symlink(kept, dir / "widget.txt");
  std::string upper = fake::kWidgetCode;
  upper[0] = 'P';
  EXPECT_EQ(ligar_widget(app, upper), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir / "widget.txt"));
  EXPECT_EQ(stored(), upper);
  ASSERT_NE(widget(), nullptr);
  EXPECT_EQ(widget()->settings.url, page_for(upper));
}

TEST_F(WidgetCommands, RefreshRunsTheHookScriptInTheWidgetPage) {
  EXPECT_EQ(ligar_widget(app, fake::kWidgetCode), std::nullopt);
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
  store(fake::kWidgetCode);
  atualizar_widgets(app);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(app.windows.empty());
}

}  // namespace
}  // namespace tavoru::commands
