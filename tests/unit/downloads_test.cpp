// Downloads: safe, fresh names in the download folder, only when the user
// or the service asked, and a notice for each.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "page_rules/download_names.h"
#include "page_rules/downloads.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::page_rules {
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
  GestureLimit clicks;
  fake::TempDir temp;
  fake::FakeApp app{temp.path() / "data"};
  fs::path folder = temp.path() / "Transferências";
  void SetUp() override { app.downloads = folder; }
};

TEST(DownloadRules, TheServiceStartsThemByItsDocumentNotByItsAddresses) {
  struct Case {
    std::string url, referrer;
    bool service;
  } cases[] = {
      {"https://tavoru.com.br/baixar/x.pdf", "https://tavoru.com.br/relatorios", true},
      {"https://tavoru.com.br/baixar/x.pdf", "https://teste.tavoru.com.br/", true},
      // A file elsewhere that the service's page sends its frame or window to.
      {"https://arquivos.example/x.pdf", "https://tavoru.app/", true},
      {"blob:https://tavoru.com.br/5c7f", "", true},
      // The service's attachment address in a stranger's frame.
      {"https://tavoru.com.br/baixar/x.pdf", "https://parceiro.example/", false},
      {"https://tavoru.com.br/baixar/x.pdf", "https://golpe.firebaseapp.com/quadro", false},
      {"https://tavoru.com.br/baixar/x.pdf", "", false},
      {"https://tavoru.com.br/baixar/x.pdf", "http://tavoru.com.br/", false},
      {"blob:https://parceiro.example/1", "https://tavoru.com.br/", true},
      {"blob:https://parceiro.example/1", "", false},
      {"data:text/plain,x", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(started_by_service({c.url, "x.pdf", std::nullopt, c.referrer, {}}), c.service) << c.url << " " << c.referrer;
  }
}

TEST_F(Downloads, OthersOnlyOnAClickOneFilePerClickAndRefusedWithoutANotice) {
  const platform::DownloadRequest foreign{"https://tavoru.com.br/baixar/x.pdf", "x.pdf", std::nullopt,
                                          "https://parceiro.example/", {}};
  for (int frame = 0; frame < 100; ++frame) EXPECT_EQ(download_destination(app, foreign, clicks), std::nullopt);
  EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));
  EXPECT_TRUE(app.notifications.empty());

  auto clicked = foreign;
  clicked.gesture = 3;
  EXPECT_EQ(download_destination(app, clicked, clicks), folder / "x.pdf");
  for (int frame = 0; frame < 20; ++frame) EXPECT_EQ(download_destination(app, clicked, clicks), std::nullopt);
  clicked.gesture = 4;
  EXPECT_EQ(download_destination(app, clicked, clicks), folder / "x (1).pdf");

  // The service's own page saves as many as it asks for, and its click is
  // not spent on them.
  const platform::DownloadRequest service{"https://tavoru.com.br/baixar/x.pdf", "x.pdf", 5, "https://tavoru.com.br/", {}};
  EXPECT_EQ(download_destination(app, service, clicks), folder / "x (2).pdf");
  EXPECT_EQ(download_destination(app, service, clicks), folder / "x (3).pdf");
  clicked.gesture = 5;
  EXPECT_EQ(download_destination(app, clicked, clicks), folder / "x (4).pdf");
  EXPECT_TRUE(app.notifications.empty());
}

TEST_F(Downloads, NeverOverwriteAndTellWhereEachWent) {
  fs::create_directories(folder);
  std::ofstream(folder / "relatorio.pdf") << "antigo";
  const platform::DownloadRequest request{"https://tavoru.com.br/baixar/relatorio.pdf", "relatorio.pdf", 1,
                                         "https://tavoru.com.br/", {}};
  const auto first = download_destination(app, request, clicks);
  // The first is still running: the second gets its own name.
  const auto second = download_destination(app, request, clicks);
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
  EXPECT_EQ(download_destination(app, request, clicks), folder / "relatorio (2).pdf");
  EXPECT_EQ(fs::file_size(*first), 7u);
}

TEST_F(Downloads, ALinkInTheFolderCountsAsTaken) {
  fs::create_directories(folder);
  fs::create_symlink(temp.path() / "nowhere", folder / "x.pdf");
  EXPECT_EQ(download_destination(app, {"https://tavoru.com.br/x.pdf", "x.pdf", std::nullopt, "https://tavoru.com.br/", {}}, clicks),
            folder / "x (1).pdf");
}

TEST_F(Downloads, WithoutAFolderTheUserIsTold) {
  app.downloads.reset();
  EXPECT_EQ(download_destination(app, {"https://tavoru.com.br/x.pdf", "x.pdf", 2, "", {}}, clicks), std::nullopt);
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].title, "Falha no download");
}

}  // namespace
}  // namespace tavoru::page_rules

namespace tavoru::page_rules {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

class DownloadGuardTest : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path() / "data"};
  fs::path folder = temp.path() / "Transferências";
  std::uint64_t free_bytes = std::uint64_t{50} << 30;
  int cancels = 0;
  std::shared_ptr<DownloadGuard> guard =
      std::make_shared<DownloadGuard>(app, [this](const fs::path&) { return std::optional(free_bytes); });
  void SetUp() override { app.downloads = folder; }

  platform::DownloadRequest request(std::string referrer, platform::UserGesture gesture = 1) {
    return {"https://arquivos.example/sem-fim.bin", "sem-fim.bin", gesture, std::move(referrer), [this] { ++cancels; }};
  }
  platform::DownloadProgressDecision grown(const fs::path& destination, std::uint64_t bytes,
                                           std::optional<std::uint64_t> expected = std::nullopt) {
    return guard->progress({destination, bytes, expected});
  }
};

TEST_F(DownloadGuardTest, EachIsAnnouncedWithAButtonThatCancelsIt) {
  const auto plan = guard->start(request("https://tavoru.com.br/"));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->destination, folder / "sem-fim.bin");
  EXPECT_FALSE(plan->ends_with_page) << "the service's own file outlives its page";
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].title, "Baixando arquivo");
  EXPECT_EQ(app.notifications[0].body, "Salvando sem-fim.bin em " + folder.string());
  ASSERT_TRUE(app.notifications[0].action);
  EXPECT_EQ(app.notifications[0].action->label, "Cancelar");

  app.notifications[0].action->on_chosen();
  EXPECT_EQ(cancels, 1);
  app.notifications[0].action->on_chosen();
  EXPECT_EQ(cancels, 1) << "asked once";
  EXPECT_EQ(grown(plan->destination, kMiB), platform::DownloadProgressDecision::Cancel);
  guard->finished({plan->destination, false, false});
  ASSERT_EQ(app.notifications.size(), 2u);
  EXPECT_EQ(app.notifications[1].title, "Download cancelado");
  EXPECT_EQ(app.notifications[1].body, "O download de sem-fim.bin foi cancelado.");
  EXPECT_FALSE(fs::exists(plan->destination)) << "the empty file claimed for it goes";
  // Once it has ended, the button does nothing.
  app.notifications[0].action->on_chosen();
  EXPECT_EQ(cancels, 1);
}

TEST_F(DownloadGuardTest, AStrangersFileIsCutOffPastTheLimitAndEndsWithItsPage) {
  struct Case {
    std::string referrer;
    std::uint64_t written;
    std::optional<std::uint64_t> announced;
    platform::DownloadProgressDecision decision;
  } cases[] = {
      {"https://parceiro.example/quadro", kForeignDownloadLimitBytes, std::nullopt,
       platform::DownloadProgressDecision::Continue},
      {"https://parceiro.example/quadro", kForeignDownloadLimitBytes + 1, std::nullopt,
       platform::DownloadProgressDecision::Cancel},
      // Announced too large, it stops at the first bytes.
      {"https://parceiro.example/quadro", 1, kForeignDownloadLimitBytes + 1, platform::DownloadProgressDecision::Cancel},
      {"https://tavoru.com.br/relatorios", std::uint64_t{4} << 30, std::nullopt,
       platform::DownloadProgressDecision::Continue},
  };
  std::uint64_t gesture = 10;
  for (const auto& c : cases) {
    const auto plan = guard->start(request(c.referrer, ++gesture));
    ASSERT_TRUE(plan) << c.referrer;
    EXPECT_EQ(plan->ends_with_page, c.referrer.starts_with("https://parceiro")) << c.referrer;
    EXPECT_EQ(grown(plan->destination, c.written, c.announced), c.decision) << c.referrer << " " << c.written;
  }
  app.notifications.clear();
  guard->finished({folder / "sem-fim (1).bin", false, false});
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].body,
            "O download de sem-fim (1).bin passou de 100 MB, o limite para arquivos que não vêm do próprio Tavoru, "
            "e foi cancelado.");
  guard->finished({folder / "sem-fim.bin", false, true});
  EXPECT_EQ(app.notifications[1].body, "O download de sem-fim.bin parou porque a janela saiu da página que o iniciou.");
  guard->finished({folder / "sem-fim (3).bin", true, false});
  EXPECT_EQ(app.notifications[2].title, "Download concluído");
}

TEST_F(DownloadGuardTest, EveryDownloadLeavesAFloorOfFreeSpace) {
  // Too little free to start with: refused, with a word why.
  free_bytes = kFreeSpaceFloorBytes - 1;
  EXPECT_FALSE(guard->start(request("https://tavoru.com.br/")));
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].title, "Download cancelado");
  EXPECT_EQ(app.notifications[0].body,
            "O download de sem-fim.bin foi cancelado para deixar pelo menos 512 MB livres no disco.");
  EXPECT_TRUE(fs::is_empty(folder));

  free_bytes = kFreeSpaceFloorBytes + 64 * kMiB;
  const auto plan = guard->start(request("https://tavoru.com.br/"));
  ASSERT_TRUE(plan);
  EXPECT_EQ(grown(plan->destination, kMiB), platform::DownloadProgressDecision::Continue);
  free_bytes = kFreeSpaceFloorBytes - kMiB;
  // The disk is looked at again every few MiB written, not at every chunk.
  EXPECT_EQ(grown(plan->destination, 2 * kMiB), platform::DownloadProgressDecision::Continue);
  EXPECT_EQ(grown(plan->destination, 6 * kMiB), platform::DownloadProgressDecision::Cancel);
  guard->finished({plan->destination, false, false});
  EXPECT_EQ(app.notifications.back().body,
            "O download de sem-fim.bin foi cancelado para deixar pelo menos 512 MB livres no disco.");

  // One whose announced size would pass the floor stops at once.
  free_bytes = kFreeSpaceFloorBytes + 64 * kMiB;
  const auto large = guard->start(request("https://tavoru.com.br/"));
  ASSERT_TRUE(large);
  EXPECT_EQ(grown(large->destination, kMiB, 100 * kMiB), platform::DownloadProgressDecision::Cancel);
}

}  // namespace
}  // namespace tavoru::page_rules
