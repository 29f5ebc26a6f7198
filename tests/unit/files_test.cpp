#include "platform/files/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/fake/file_bytes.h"

namespace tavoru::files {
namespace {

namespace fs = std::filesystem;
using fake::bytes_of;
using fake::names_in;
using fake::put_bytes;

class Files : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fs::path dir = temp.path();
};

TEST_F(Files, ReplaceTakesThePlaceOfAnExistingFileAndLeavesNothingElse) {
  put_bytes(dir / "widget.txt", "old content, longer than the new");
  ASSERT_TRUE(replace_file(dir / "widget.txt", "new"));
  EXPECT_EQ(bytes_of(dir / "widget.txt"), "new");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"widget.txt"});
}

TEST_F(Files, ReplaceOverAFileHeldOpenByAnotherProcessLeavesItsReaderTheOldContent) {
  put_bytes(dir / "widget.txt", "old");
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Holds the file open, then reads it once the parent has replaced it.
    const int fd = ::open((dir / "widget.txt").c_str(), O_RDONLY);
    char go = 0;
    if (fd < 0 || write(ready[1], "r", 1) != 1 || read(release[0], &go, 1) != 1) _exit(2);
    char seen[8] = {};
    const ssize_t n = ::read(fd, seen, sizeof seen);
    _exit(n == 3 && std::string(seen, 3) == "old" ? 0 : 1);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_TRUE(replace_file(dir / "widget.txt", "new"));
  ASSERT_EQ(write(release[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder read what was there when it opened";
  EXPECT_EQ(bytes_of(dir / "widget.txt"), "new");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"widget.txt"});
  for (const int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(Files, ReplaceInAReadOnlyFolderFailsAndKeepsTheOldContent) {
  const fs::path folder = dir / "read-only";
  fs::create_directories(folder);
  put_bytes(folder / "widget.txt", "old");
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // A child does it, as another user when this runs as root: root writes
  // into any folder.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const auto replaced = replace_file(folder / "widget.txt", "new");
    const auto created = create_new_file(folder / "outro.txt");
    _exit(!replaced && !replaced.error().empty() && !created ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  chmod(folder.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "both failed, with a reason";
  EXPECT_EQ(bytes_of(folder / "widget.txt"), "old");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"widget.txt"});
}

TEST_F(Files, CreateNewClaimsOnlyANameNothingHolds) {
  ASSERT_TRUE(create_new_file(dir / "a.pdf"));
  EXPECT_TRUE(fs::is_regular_file(dir / "a.pdf"));
  EXPECT_EQ(fs::file_size(dir / "a.pdf"), 0u);

  put_bytes(dir / "b.pdf", "someone's");
  EXPECT_FALSE(create_new_file(dir / "b.pdf"));
  EXPECT_EQ(bytes_of(dir / "b.pdf"), "someone's");

  // A link, even one that names nothing yet, is never followed.
  fs::create_symlink(dir / "elsewhere.pdf", dir / "c.pdf");
  EXPECT_FALSE(create_new_file(dir / "c.pdf"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.pdf"));
  fs::create_directories(dir / "d.pdf");
  EXPECT_FALSE(create_new_file(dir / "d.pdf"));
}

TEST_F(Files, ReadGivesOnlyRegularFilesWithinTheLimit) {
  put_bytes(dir / "small.txt", "abc");
  EXPECT_EQ(read_regular_file(dir / "small.txt", 3), "abc");
  EXPECT_EQ(read_regular_file(dir / "small.txt", 2), std::nullopt);
  EXPECT_EQ(read_regular_file(dir / "missing.txt", 10), std::nullopt);
  fs::create_directories(dir / "folder.txt");
  EXPECT_EQ(read_regular_file(dir / "folder.txt", 10), std::nullopt);
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  EXPECT_EQ(read_regular_file(dir / "fifo.txt", 10), std::nullopt);
  fs::create_symlink(dir / "small.txt", dir / "link.txt");
  EXPECT_EQ(read_regular_file(dir / "link.txt", 10), std::nullopt);
}

}  // namespace
}  // namespace tavoru::files
