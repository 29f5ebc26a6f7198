#include "platform/files/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "tests/fake/file_bytes.h"

namespace tavoru::files {
namespace {

namespace fs = std::filesystem;
using fake::bytes_of;
using fake::names_in;
using fake::put_bytes;
using win32::testing::program_folder;
using win32::testing::RunningProgram;
using win32::testing::unique_identifier;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / unique_identifier("tavoru-files");
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

// MoveFileExW with MOVEFILE_REPLACE_EXISTING ("MoveFileExW function",
// Win32 reference) replaces the existing file in one step.
TEST_F(Files, ReplaceTakesThePlaceOfAnExistingFileAndLeavesNothingElse) {
  put_bytes(dir / "widget.txt", "old content, longer than the new");
  ASSERT_TRUE(replace_file(dir / "widget.txt", "new"));
  EXPECT_EQ(bytes_of(dir / "widget.txt"), "new");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"widget.txt"});

  // A new file is created the same way.
  ASSERT_TRUE(replace_file(dir / "posicao.txt", "1,2"));
  EXPECT_EQ(bytes_of(dir / "posicao.txt"), "1,2");
  EXPECT_EQ(names_in(dir).size(), 2u);
}

// A file another process holds open without FILE_SHARE_DELETE cannot be
// replaced ("CreateFileW function": the share mode decides what others may
// do with the file while the handle is open). The old content stays whole,
// nothing of the attempt stays behind, and once the other process lets go
// the next replacement lands.
TEST_F(Files, AFileHeldOpenByAnotherProcessKeepsItsOldContentUntilReleased) {
  const fs::path file = dir / "widget.txt";
  const fs::path marker = fs::temp_directory_path() / (unique_identifier("tavoru-held") + ".txt");
  put_bytes(file, "old");
  {
    auto holder = RunningProgram::start(program_folder() + L"tavoru_file_holder.exe", {file.native(), marker.native()});
    ASSERT_TRUE(holder);
    ASSERT_TRUE(win32::testing::pump_messages_until([&] { return fs::exists(marker) || !holder->running(); },
                                             std::chrono::seconds(20)));
    ASSERT_TRUE(holder->running());

    const auto replaced = replace_file(file, "new");
    EXPECT_FALSE(replaced);
    if (!replaced) {
      EXPECT_NE(replaced.error().find("widget.txt"), std::string::npos) << replaced.error();
    }
    EXPECT_EQ(bytes_of(file), "old");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"widget.txt"});
  }  // the holder is ended here
  fs::remove(marker);
  bool landed = false;
  for (int attempt = 0; attempt < 100 && !landed; ++attempt) {
    landed = replace_file(file, "new").ok();
    if (!landed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(landed);
  EXPECT_EQ(bytes_of(file), "new");
}

// A virus scanner or an indexer opens a file that way for a moment: the
// replacement waits for it briefly instead of losing the write.
TEST_F(Files, AFileHeldOpenForAMomentIsReplacedOnceItIsLetGo) {
  const fs::path file = dir / "posicao.txt";
  const fs::path marker = fs::temp_directory_path() / (unique_identifier("tavoru-held") + ".txt");
  put_bytes(file, "1,2");
  auto holder =
      RunningProgram::start(program_folder() + L"tavoru_file_holder.exe", {file.native(), marker.native(), L"100"});
  ASSERT_TRUE(holder);
  ASSERT_TRUE(win32::testing::pump_messages_until([&] { return fs::exists(marker) || !holder->running(); },
                                                  std::chrono::seconds(20)));
  const auto replaced = replace_file(file, "3,4");
  EXPECT_TRUE(replaced) << (replaced ? "" : replaced.error());
  EXPECT_EQ(bytes_of(file), "3,4");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"posicao.txt"});
  fs::remove(marker);
}

// Wine runs as a user whom the Unix permissions of a folder do not stop, and
// keeps no access lists of its own, so the folder here is one the system
// itself refuses new files in: sysfs, as Wine shows it under Z:.
TEST_F(Files, ReplaceInAFolderThatTakesNoNewFilesFailsAndKeepsTheOldContent) {
  const fs::path folder = L"Z:\\sys\\devices\\system\\cpu";
  const fs::path file = folder / "online";
  if (!fs::is_regular_file(file)) GTEST_SKIP() << "no read-only system folder to try";
  const std::string before = bytes_of(file);
  const auto names_before = names_in(folder);

  const auto replaced = replace_file(file, "new");
  EXPECT_FALSE(replaced);
  if (!replaced) {
    EXPECT_FALSE(replaced.error().empty());
  }
  EXPECT_FALSE(create_new_file(folder / "tavoru.txt"));
  EXPECT_EQ(bytes_of(file), before);
  EXPECT_EQ(names_in(folder), names_before);
}

// CREATE_NEW "creates a new file, only if it does not already exist"
// ("CreateFileW function"); FILE_FLAG_OPEN_REPARSE_POINT keeps a link from
// being followed.
TEST_F(Files, CreateNewClaimsOnlyANameNothingHolds) {
  ASSERT_TRUE(create_new_file(dir / "a.pdf"));
  EXPECT_TRUE(fs::is_regular_file(dir / "a.pdf"));
  EXPECT_EQ(fs::file_size(dir / "a.pdf"), 0u);

  put_bytes(dir / "b.pdf", "someone's");
  EXPECT_FALSE(create_new_file(dir / "b.pdf"));
  EXPECT_EQ(bytes_of(dir / "b.pdf"), "someone's");
  fs::create_directories(dir / "c.pdf");
  EXPECT_FALSE(create_new_file(dir / "c.pdf"));
}

TEST_F(Files, ReadGivesOnlyRegularFilesWithinTheLimit) {
  put_bytes(dir / "small.txt", "abc");
  EXPECT_EQ(read_regular_file(dir / "small.txt", 3), "abc");
  EXPECT_EQ(read_regular_file(dir / "small.txt", 2), std::nullopt);
  EXPECT_EQ(read_regular_file(dir / "missing.txt", 10), std::nullopt);
  fs::create_directories(dir / "folder.txt");
  EXPECT_EQ(read_regular_file(dir / "folder.txt", 10), std::nullopt);
  // A device is no file to read ("GetFileType function": FILE_TYPE_CHAR).
  EXPECT_EQ(read_regular_file(L"NUL", 10), std::nullopt);
}

// Others may keep writing to a state file while it is read: the reader
// shares reading, writing and deletion.
TEST_F(Files, ReadOfAFileAnotherHandleWritesTo) {
  put_bytes(dir / "widget.txt", "abc");
  const HANDLE writer = CreateFileW((dir / "widget.txt").c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(read_regular_file(dir / "widget.txt", 10), "abc");
  CloseHandle(writer);
}

}  // namespace
}  // namespace tavoru::files
