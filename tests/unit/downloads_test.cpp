// Downloads: safe, fresh names in the download folder, only when the user
// or the service asked, and a notice for each.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "main_window/download_names.h"
#include "main_window/downloads.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::main_window {
namespace {

namespace fs = std::filesystem;

TEST(DownloadNames, KeepNoFolderHiddenNameOrLauncher) {
  struct Case {
    std::string suggested, name;
  } cases[] = {
      {"relatorio.pdf", "relatorio.pdf"},
      {"Relatório de março.pdf", "Relatório de março.pdf"},
      {".profile", "profile"},
      {"..bashrc", "bashrc"},
      {" . .x", "x"},
      {"abrir.desktop", "abrir.desktop.txt"},
      {"ABRIR.Desktop", "ABRIR.Desktop.txt"},
      {".desktop", "desktop"},
      {"../../.config/autostart/x.desktop", "x.desktop.txt"},
      {"C:\\Users\\ana\\a.exe", "a.exe"},
      {"a\nb\x01.txt", "ab.txt"},
      {"nome.", "nome"},
      {"", "download"},
      {"...", "download"},
      {"/", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.name) << c.suggested;
  const std::string longest = safe_download_name(std::string(300, 'a') + ".pdf");
  EXPECT_LE(longest.size(), 240u);
  // A cut never splits a character.
  const std::string accents = safe_download_name(std::string(300, '\xC3') + "");
  EXPECT_LE(accents.size(), 240u);
}

TEST(DownloadNames, NumberTheNameUntilItIsFree) {
  std::set<std::string> taken = {"relatorio.pdf", "relatorio (1).pdf", "leia-me", "a.tar.gz"};
  const auto is_taken = [&](const std::string& name) { return taken.contains(name); };
  EXPECT_EQ(free_download_name("novo.pdf", is_taken), "novo.pdf");
  EXPECT_EQ(free_download_name("relatorio.pdf", is_taken), "relatorio (2).pdf");
  EXPECT_EQ(free_download_name("leia-me", is_taken), "leia-me (1)");
  EXPECT_EQ(free_download_name("a.tar.gz", is_taken), "a.tar (1).gz");
  // Where no name can be had (a folder it may not write to), it gives up.
  EXPECT_EQ(free_download_name("x.pdf", [](const std::string&) { return true; }), std::nullopt);
}

class Downloads : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path() / "data"};
  fs::path folder = temp.path() / "Transferências";
  void SetUp() override { app.downloads = folder; }
};

TEST_F(Downloads, ComeOnlyFromTheUserOrTheService) {
  EXPECT_TRUE(may_download({"https://tavoru.com.br/baixar/x.pdf", "x.pdf", std::nullopt}));
  EXPECT_TRUE(may_download({"https://parceiro.example/x.pdf", "x.pdf", 3}));
  EXPECT_FALSE(may_download({"https://parceiro.example/x.pdf", "x.pdf", std::nullopt}));
  EXPECT_FALSE(may_download({"http://tavoru.com.br/x.pdf", "x.pdf", std::nullopt}));
  EXPECT_FALSE(may_download({"blob:https://parceiro.example/1", "x.pdf", std::nullopt}));
  EXPECT_TRUE(may_download({"blob:https://tavoru.com.br/5c7f", "export.csv", std::nullopt}));
  EXPECT_FALSE(may_download({"data:text/plain,x", "x.txt", std::nullopt}));
  EXPECT_EQ(download_destination(app, {"https://parceiro.example/x.pdf", "x.pdf", std::nullopt}), std::nullopt);
  EXPECT_TRUE(app.notifications.empty());
}

TEST_F(Downloads, NeverOverwriteAndTellWhereEachWent) {
  fs::create_directories(folder);
  std::ofstream(folder / "relatorio.pdf") << "antigo";
  const platform::DownloadRequest request{"https://tavoru.com.br/baixar/relatorio.pdf", "relatorio.pdf", 1};
  const auto first = download_destination(app, request);
  // The first is still running: the second gets its own name.
  const auto second = download_destination(app, request);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, folder / "relatorio (1).pdf");
  EXPECT_EQ(*second, folder / "relatorio (2).pdf");
  // Each name is claimed on disk at once, so no other program takes it meanwhile.
  EXPECT_TRUE(fs::is_regular_file(*first));
  EXPECT_EQ(fs::file_size(*second), 0u);
  std::ofstream(*first) << "baixado";

  download_finished(app, {*first, true});
  download_finished(app, {*second, false});
  ASSERT_EQ(app.notifications.size(), 2u);
  EXPECT_EQ(app.notifications[0].title, "Download concluído");
  EXPECT_EQ(app.notifications[0].body, "Salvo em " + (folder / "relatorio (1).pdf").string());
  EXPECT_EQ(app.notifications[1].title, "Falha no download");
  EXPECT_EQ(app.notifications[1].body, "Não foi possível salvar relatorio (2).pdf.");
  // A failed download leaves no empty file behind; a saved one stays.
  EXPECT_FALSE(fs::exists(*second));
  EXPECT_EQ(download_destination(app, request), folder / "relatorio (2).pdf");
  EXPECT_EQ(fs::file_size(*first), 7u);
}

TEST_F(Downloads, ALinkInTheFolderCountsAsTaken) {
  fs::create_directories(folder);
  fs::create_symlink(temp.path() / "nowhere", folder / "x.pdf");
  EXPECT_EQ(download_destination(app, {"https://tavoru.com.br/x.pdf", "x.pdf", std::nullopt}),
            folder / "x (1).pdf");
}

TEST_F(Downloads, WithoutAFolderTheUserIsTold) {
  app.downloads.reset();
  EXPECT_EQ(download_destination(app, {"https://tavoru.com.br/x.pdf", "x.pdf", 2}), std::nullopt);
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].title, "Falha no download");
}

}  // namespace
}  // namespace tavoru::main_window
