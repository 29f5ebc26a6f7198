/*
 * Checks how small text files in the state directory are read, written and replaced. Most tests go
 * through the fake application, whose data directory is a folder inside a temporary one, and look
 * at the bytes on disk to confirm what the state functions report. Reading trims white space and
 * gives empty text for what cannot be used; writing replaces the content whole or leaves the old
 * one. The last tests compare the list of state files with the manual page and send typed values
 * through each entry.
 */
#include "state/state_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/files/files.h"
#include "state/state_file_list.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/file_bytes.h"

namespace tavoru::state {
namespace {

namespace fs = std::filesystem;
using fake::bytes_of;
using fake::put_bytes;

class StateFiles : public ::testing::Test {
 protected:
  fake::TempDir temp;
  // Not created here, so tests can see the state functions create it, or put something else in its
  // place.
  fs::path dir = temp.path() / "app.tavoru.windows";
  fake::FakeApp app{dir};

  // Stores raw bytes as the widget code and gives back what the reader makes of them, trimming and
  // decoding included.
  std::string read_with_content(const std::string& bytes) {
    fs::create_directories(dir);
    put_bytes(dir / "widget.txt", bytes);
    return read_state_file(app, kWidgetCodeFile.name);
  }
};

TEST_F(StateFiles, ReadTrimsEveryWhiteSpaceCharacterAtBothEnds) {
  const char* white_space[] = {
      "\t", "\n", "\v", "\f", "\r", " ",
      "\xC2\x85",                                          // U+0085
      "\xC2\xA0",                                          // U+00A0
      "\xE1\x9A\x80",                                      // U+1680
      "\xE2\x80\x80", "\xE2\x80\x85", "\xE2\x80\x8A",      // U+2000, U+2005, U+200A
      "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",      // U+2028, U+2029, U+202F
      "\xE2\x81\x9F",                                      // U+205F
      "\xE3\x80\x80",                                      // U+3000
  };
  // Two at the front and one at the end must go, while the one between the letters stays.
  for (const std::string ws : white_space) {
    EXPECT_EQ(read_with_content(ws + ws + "a" + ws + "b" + ws), "a" + ws + "b") << ws;
  }
}

TEST_F(StateFiles, ReadKeepsCharactersThatAreNotWhiteSpace) {
  // Characters that look blank or invisible but do not have the white space property are kept, and
  // one of them at an end also stops the trimming there.
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\xEF\xBB\xBF" "abc", "\xEF\xBB\xBF" "abc"},                // U+FEFF stays in front
      {" \xEF\xBB\xBF" "abc\n", "\xEF\xBB\xBF" "abc"},             // and blocks trimming behind it
      {"\xE2\x80\x8B" "abc\xE2\x80\x8B", "\xE2\x80\x8B" "abc\xE2\x80\x8B"},  // U+200B
      {"\xE1\xA0\x8E" "abc", "\xE1\xA0\x8E" "abc"},                // U+180E
      {std::string("\0abc", 4), std::string("\0abc", 4)},
      {"ol\xC3\xA1", "ol\xC3\xA1"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_with_content(c.bytes), c.text);
}

TEST_F(StateFiles, ReadGivesEmptyTextForNoUsableContent) {
  // The broken inputs are a byte that is never valid UTF-8, a cut sequence, an overlong form, a
  // surrogate and a value above U+10FFFF. One bad sequence discards the whole text, even when
  // readable letters come before it.
  for (const std::string bytes : {"", "   ", "\r\n\t", "abc\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "ok\xF4\x90\x80\x80"}) {
    EXPECT_EQ(read_with_content(bytes), "") << bytes;
  }
  EXPECT_EQ(read_state_file(app, kPositionFile.name), "");  // missing
}

TEST_F(StateFiles, ReadOfAFolderInPlaceOfTheFileIsEmpty) {
  // A folder under the file's name is treated like missing content, not as an error for the
  // caller.
  fs::create_directories(dir / "widget.txt");
  EXPECT_EQ(read_state_file(app, kWidgetCodeFile.name), "");
}

TEST_F(StateFiles, AnyAccessCreatesTheDirectoryWithItsParents) {
  fake::FakeApp nested(temp.path() / "a" / "b" / "app.tavoru.windows");
  // Reading alone is enough to create the directory, though the file itself is missing and gives
  // empty text.
  EXPECT_EQ(read_state_file(nested, kAutostartFile.name), "");
  EXPECT_TRUE(fs::is_directory(temp.path() / "a" / "b" / "app.tavoru.windows"));
  EXPECT_EQ(resolve_state_directory(app), dir);
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(StateFiles, WriteStoresExactlyTheBytesGiven) {
  EXPECT_TRUE(write_state_file(app, kAutostartFile.name, "1"));
  EXPECT_EQ(bytes_of(dir / "autostart.txt"), "1");
  EXPECT_EQ(fs::file_size(dir / "autostart.txt"), 1u);

  EXPECT_TRUE(write_state_file(app, kPositionFile.name, "-1500,200"));
  // The second text is shorter than the first; nothing of "-1500,200" may be left behind after
  // "2,2".
  EXPECT_TRUE(write_state_file(app, kPositionFile.name, "2,2"));
  EXPECT_EQ(bytes_of(dir / "posicao.txt"), "2,2");
  EXPECT_EQ(read_state_file(app, kPositionFile.name), "2,2");

  EXPECT_TRUE(write_state_file(app, kPositionFile.name, ""));
  // Writing empty text leaves an empty file rather than removing it.
  EXPECT_EQ(fs::file_size(dir / "posicao.txt"), 0u);
}

TEST_F(StateFiles, WriteLeavesOnlyTheStateFileBehind) {
  EXPECT_TRUE(write_state_file(app, kWidgetCodeFile.name, "abcdef.0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(write_state_file(app, kWidgetCodeFile.name, "ghijkl.0123456789abcdef0123456789abcdef"));
  std::vector<std::string> names;
  // Lists the whole directory, so a staging file left over from either write would show up as a
  // second name.
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"widget.txt"});
}

TEST_F(StateFiles, AFailedWriteKeepsTheOldContentWhole) {
  // A name so long that no staging name fits beside it: the new content
  // never lands and the old stays whole.
  fs::create_directories(dir);
  // Common file systems allow 255 bytes in a name, so only five are left beyond these 250 for
  // anything added to make a staging name.
  const fs::path crowded = dir / std::string(250, 'w');
  put_bytes(crowded, "old content");
  EXPECT_FALSE(files::replace_file(crowded, "new content"));
  EXPECT_EQ(bytes_of(crowded), "old content");
  fs::remove(crowded);

  // The file cannot be replaced: no stray staging file either.
  fs::create_directories(dir / "widget.txt" / "inside");
  EXPECT_FALSE(write_state_file(app, kWidgetCodeFile.name, "new content"));
  EXPECT_TRUE(fs::is_directory(dir / "widget.txt" / "inside"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"widget.txt"});
}

TEST_F(StateFiles, LinksTheUserMadeAreFollowedAndFifosAreNot) {
  fs::create_directories(dir);
  const fs::path kept = temp.path() / "dotfiles" / "widget.txt";
  fs::create_directories(kept.parent_path());
  put_bytes(kept, "abcdef.0123456789abcdef0123456789abcdef\n");

  // A FIFO with no writer would hold open() for good, also behind a link.
  ASSERT_EQ(mkfifo((temp.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink(temp.path() / "fifo", dir / "autostart.txt");
  EXPECT_EQ(read_state_file(app, kAutostartFile.name), "");
  // The write is refused as well, and the FIFO must not be replaced by a regular file.
  EXPECT_FALSE(write_state_file(app, kAutostartFile.name, "1"));
  EXPECT_TRUE(fs::is_fifo(temp.path() / "fifo"));

  fs::create_symlink(kept, dir / "widget.txt");
  EXPECT_EQ(read_state_file(app, kWidgetCodeFile.name), "abcdef.0123456789abcdef0123456789abcdef");
  // The new content goes to the file behind the link. Replacing the link itself would cut the
  // user's own copy off from the program.
  EXPECT_TRUE(write_state_file(app, kWidgetCodeFile.name, "ghijkl.0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(fs::is_symlink(dir / "widget.txt"));
  EXPECT_EQ(bytes_of(kept), "ghijkl.0123456789abcdef0123456789abcdef");

  // A link prepared under a staging-like name is never written through.
  const fs::path victim = temp.path() / "alheio.txt";
  put_bytes(victim, "theirs");
  // The link sits where a predictable staging name would be. The write must succeed by another
  // name and leave both the link and the file behind it untouched.
  fs::create_symlink(victim, dir / "posicao.txt.tmp");
  EXPECT_TRUE(write_state_file(app, kPositionFile.name, "1,2"));
  EXPECT_EQ(bytes_of(victim), "theirs");
  EXPECT_EQ(read_state_file(app, kPositionFile.name), "1,2");
  EXPECT_TRUE(fs::is_symlink(dir / "posicao.txt.tmp"));
}

TEST_F(StateFiles, AnOversizedFileIsThereButNotRead) {
  fs::create_directories(dir);
  // The limit of 1 << 20 bytes is inclusive: 1048577 is refused here, and 1048576 is read in full
  // below.
  put_bytes(dir / "autostart.txt", std::string((1 << 20) + 1, '1'));
  const StateFileText seen = inspect_state_file(app, kAutostartFile.name);
  EXPECT_EQ(seen.text, "");
  // Empty text alone could also mean a missing or blank file; the flag tells the caller that
  // something is there.
  EXPECT_TRUE(seen.over_limit);
  put_bytes(dir / "autostart.txt", std::string(1 << 20, '1'));
  EXPECT_EQ(inspect_state_file(app, kAutostartFile.name).text.size(), std::size_t{1} << 20);
  EXPECT_FALSE(inspect_state_file(app, kPositionFile.name).over_limit);  // missing
}

TEST_F(StateFiles, APlainFileInPlaceOfTheDirectoryLosesEveryWrite) {
  put_bytes(dir, "in the way");
  EXPECT_FALSE(write_state_file(app, kAutostartFile.name, "1"));
  EXPECT_EQ(read_state_file(app, kAutostartFile.name), "");
  EXPECT_EQ(bytes_of(dir), "in the way");
  // With the directory's place taken, the write fails instead of falling back to the parent
  // folder.
  EXPECT_FALSE(fs::exists(temp.path() / "autostart.txt"));
}

TEST_F(StateFiles, UnknownDataDirectoryMeansTheWorkingDirectory) {
  // The working directory belongs to the whole process, so it is saved here and put back before
  // the results are compared; later tests would otherwise run in the temporary folder.
  const fs::path before = fs::current_path();
  fs::current_path(temp.path());
  app.data_dir_unknown = true;
  EXPECT_EQ(resolve_state_directory(app), fs::path("."));
  EXPECT_TRUE(write_state_file(app, kAutostartFile.name, "1"));
  const std::string stored = bytes_of(temp.path() / "autostart.txt");
  const std::string read_back = read_state_file(app, kAutostartFile.name);
  fs::current_path(before);
  EXPECT_EQ(stored, "1");
  EXPECT_EQ(read_back, "1");
}

// The state files the manual page's FILES section names: the ".I" lines
// that are a bare file name.
std::set<std::string> files_in_manual_page() {
  std::ifstream page(TAVORU_MANUAL_PAGE);
  std::set<std::string> names;
  std::string line;
  bool in_files = false;
  while (std::getline(page, line)) {
    // Each section heading sets the flag anew, so it turns off again at the first heading after
    // ARQUIVOS.
    if (line.starts_with(".SH ")) in_files = line == ".SH ARQUIVOS";
    // Names with a slash are paths, such as the directory itself, and are left out; the three
    // characters cut off are the ".I " request.
    if (in_files && line.starts_with(".I ") && line.find('/') == std::string::npos) names.insert(line.substr(3));
  }
  return names;
}

TEST(StateFileList, TheManualPageNamesEveryStateFileAndNoOther) {
  std::set<std::string> names;
  for (const std::string_view name : state_file_names()) names.insert(std::string(name));
  // Compared as sets, so the order in the manual does not matter, but a name missing on either
  // side does.
  EXPECT_EQ(files_in_manual_page(), names);
}

TEST_F(StateFiles, EachEntryReadsBackWhatItWritesAndFallsBackOnWhatItCannotUse) {
  const std::string code = "abcdef.0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(write_state(app, kWidgetCodeFile, code));
  EXPECT_EQ(read_state(app, kWidgetCodeFile), code);
  EXPECT_TRUE(write_state(app, kPositionFile, platform::LogicalPosition{-1500.4, 200.5}));
  // Positions are stored as whole numbers with the fraction dropped: -1500.4 gives -1500 and 200.5
  // gives 200, not 201.
  EXPECT_EQ(read_state_file(app, kPositionFile.name), "-1500,200");
  EXPECT_TRUE(write_state(app, kZoomFile, 1.25));
  EXPECT_EQ(read_state(app, kZoomFile), 1.25);
  // Has to come before anything is written to the autostart file, since any text there that is not
  // blank counts as a recorded start.
  EXPECT_FALSE(first_start_recorded(app));
  EXPECT_TRUE(record_first_start(app));
  EXPECT_EQ(read_state_file(app, kAutostartFile.name), "1");
  EXPECT_TRUE(first_start_recorded(app));

  for (const std::string_view name : state_file_names()) {
    // A byte order mark and a question mark are valid text and survive the trimming, so each
    // entry's own parser has to turn them down.
    EXPECT_TRUE(write_state_file(app, name, "\xef\xbb\xbf?"));
  }
  EXPECT_EQ(read_state(app, kWidgetCodeFile), std::nullopt);  // no widget window
  EXPECT_EQ(read_state(app, kPositionFile).has_value(), false);  // the default place
  // An unusable zoom falls back to 1.0 although 1.25 was stored earlier, because the write above
  // replaced it.
  EXPECT_EQ(read_state(app, kZoomFile), 1.0);
  EXPECT_TRUE(first_start_recorded(app));  // whatever a start left there
}

}  // namespace
}  // namespace tavoru::state
