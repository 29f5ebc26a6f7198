#include "platform/files/files.h"

#include <dlfcn.h>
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

// The calls that make a write last, as the program makes them: this test
// program's own fsync and rename stand in front of the C library's.
namespace {
std::vector<std::string>& sync_trace() {
  static std::vector<std::string> trace;
  return trace;
}
std::string open_file_name(int fd) {
  std::error_code unknown;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), unknown).string();
}
}  // namespace

extern "C" int fsync(int fd) {
  sync_trace().push_back("fsync " + open_file_name(fd));
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  sync_trace().push_back(std::string("rename ") + from + " -> " + to);
  static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}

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
  EXPECT_EQ(read_regular_file(dir / "small.txt", 3).bytes, "abc");
  EXPECT_EQ(read_regular_file(dir / "small.txt", 2).bytes, std::nullopt);
  EXPECT_TRUE(read_regular_file(dir / "small.txt", 2).over_limit);
  EXPECT_EQ(read_regular_file(dir / "missing.txt", 10).bytes, std::nullopt);
  EXPECT_FALSE(read_regular_file(dir / "missing.txt", 10).over_limit);
  fs::create_directories(dir / "folder.txt");
  EXPECT_EQ(read_regular_file(dir / "folder.txt", 10).bytes, std::nullopt);
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  EXPECT_EQ(read_regular_file(dir / "fifo.txt", 10).bytes, std::nullopt);
  EXPECT_EQ(read_regular_file("/dev/zero", 10).bytes, std::nullopt);
  EXPECT_FALSE(read_regular_file("/dev/zero", 10).over_limit);
}

// A user who keeps a file elsewhere (a dotfile repository) and links it in.
TEST_F(Files, ReadFollowsTheUsersLinksToARegularFile) {
  fs::create_directories(dir / "repo" / "sub");
  put_bytes(dir / "repo" / "sub" / "kept.txt", "kept");
  fs::create_symlink(dir / "repo" / "sub" / "kept.txt", dir / "absolute.txt");
  fs::create_symlink("repo/sub/kept.txt", dir / "relative.txt");
  fs::create_symlink("relative.txt", dir / "chain.txt");
  for (const char* name : {"absolute.txt", "relative.txt", "chain.txt"}) {
    EXPECT_EQ(read_regular_file(dir / name, 10).bytes, "kept") << name;
  }
  EXPECT_TRUE(read_regular_file(dir / "chain.txt", 3).over_limit);
}

TEST_F(Files, ALinkToAnythingButARegularFileReadsAsAbsentWithoutBlocking) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening it would wait
  fs::create_directories(dir / "folder");
  fs::create_symlink(dir / "fifo", dir / "to-fifo.txt");
  fs::create_symlink("/dev/zero", dir / "to-device.txt");
  fs::create_symlink(dir / "folder", dir / "to-folder.txt");
  fs::create_symlink(dir / "nothing", dir / "dangling.txt");
  fs::create_symlink("loop-b.txt", dir / "loop-a.txt");
  fs::create_symlink("loop-a.txt", dir / "loop-b.txt");
  for (const char* name : {"to-fifo.txt", "to-device.txt", "to-folder.txt", "dangling.txt", "loop-a.txt"}) {
    const FileContent read = read_regular_file(dir / name, 10);
    EXPECT_EQ(read.bytes, std::nullopt) << name;
    EXPECT_FALSE(read.over_limit) << name;
  }
}

TEST_F(Files, ReplaceWritesThroughTheUsersLinksAndKeepsThem) {
  fs::create_directories(dir / "repo");
  put_bytes(dir / "repo" / "widget.txt", "old");
  ASSERT_EQ(chmod((dir / "repo" / "widget.txt").c_str(), 0644), 0);
  fs::create_symlink("repo/widget.txt", dir / "widget.txt");
  ASSERT_TRUE(replace_file(dir / "widget.txt", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "widget.txt"));
  EXPECT_EQ(fs::read_symlink(dir / "widget.txt"), "repo/widget.txt");
  EXPECT_EQ(bytes_of(dir / "repo" / "widget.txt"), "new");
  // The file keeps who may read it, and nothing is left beside it.
  EXPECT_EQ(fs::status(dir / "repo" / "widget.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(names_in(dir / "repo"), std::vector<std::string>{"widget.txt"});

  // A link to a file that is not there yet makes it.
  fs::create_symlink(dir / "repo" / "posicao.txt", dir / "posicao.txt");
  ASSERT_TRUE(replace_file(dir / "posicao.txt", "1,2"));
  EXPECT_TRUE(fs::is_symlink(dir / "posicao.txt"));
  EXPECT_EQ(bytes_of(dir / "repo" / "posicao.txt"), "1,2");
}

TEST_F(Files, ReplaceLeavesAloneWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  fs::create_symlink(dir / "fifo", dir / "to-fifo.txt");
  fs::create_symlink(dir / "folder", dir / "to-folder.txt");
  ASSERT_EQ(mkfifo((dir / "plain-fifo.txt").c_str(), 0600), 0);
  for (const char* name : {"to-fifo.txt", "to-folder.txt", "plain-fifo.txt"}) {
    const auto replaced = replace_file(dir / name, "new");
    EXPECT_FALSE(replaced) << name;
    if (!replaced) {
      EXPECT_NE(replaced.error().find("not a regular file"), std::string::npos) << replaced.error();
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_fifo(dir / "plain-fifo.txt"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_EQ(names_in(dir).size(), 5u);
}

// Where others may write (the working folder, when the data folder is
// unknown), a link someone else planted is not followed.
TEST_F(Files, ALinkOfAnotherUserIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "making a link of another user needs root";
  put_bytes(dir / "theirs.txt", "theirs");
  fs::create_symlink(dir / "theirs.txt", dir / "widget.txt");
  ASSERT_EQ(lchown((dir / "widget.txt").c_str(), 65534, 65534), 0);
  // Root follows links of root's own, and the test runs as root: the
  // nobody-owned link is the foreign one.
  EXPECT_EQ(read_regular_file(dir / "widget.txt", 10).bytes, std::nullopt);
  const auto replaced = replace_file(dir / "widget.txt", "new");
  EXPECT_FALSE(replaced);
  EXPECT_EQ(bytes_of(dir / "theirs.txt"), "theirs");
  EXPECT_TRUE(fs::is_symlink(dir / "widget.txt"));
}

// The new content reaches the disk before its name does, and the name
// after the rename: a power cut leaves the old file or the new, never an
// empty one. The calls are watched from outside the program's code.
TEST_F(Files, ReplaceFlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  put_bytes(dir / "widget.txt", "old");
  sync_trace().clear();
  ASSERT_TRUE(replace_file(dir / "widget.txt", "new"));
  const auto& trace = sync_trace();
  ASSERT_EQ(trace.size(), 3u) << ::testing::PrintToString(trace);
  const fs::path real_dir = fs::canonical(dir);
  EXPECT_TRUE(trace[0].starts_with("fsync " + (real_dir / "widget.txt.").string())) << trace[0];
  EXPECT_TRUE(trace[0].ends_with(".tmp")) << trace[0];
  EXPECT_TRUE(trace[1].starts_with("rename " + (dir / "widget.txt.").string())) << trace[1];
  EXPECT_TRUE(trace[1].ends_with(" -> " + (dir / "widget.txt").string())) << trace[1];
  EXPECT_EQ(trace[2], "fsync " + real_dir.string());
}

}  // namespace
}  // namespace tavoru::files
