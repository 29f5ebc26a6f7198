#include "platform/files/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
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
  EXPECT_EQ(read_regular_file(dir / "small.txt", 3).bytes, "abc");
  EXPECT_EQ(read_regular_file(dir / "small.txt", 2).bytes, std::nullopt);
  EXPECT_TRUE(read_regular_file(dir / "small.txt", 2).over_limit);
  EXPECT_EQ(read_regular_file(dir / "missing.txt", 10).bytes, std::nullopt);
  EXPECT_FALSE(read_regular_file(dir / "missing.txt", 10).over_limit);
  fs::create_directories(dir / "folder.txt");
  EXPECT_EQ(read_regular_file(dir / "folder.txt", 10).bytes, std::nullopt);
  // A device is no file to read ("GetFileType function": FILE_TYPE_CHAR).
  EXPECT_EQ(read_regular_file(L"NUL", 10).bytes, std::nullopt);
  EXPECT_FALSE(read_regular_file(L"NUL", 10).over_limit);
}

// A symbolic link the user made ("CreateSymbolicLinkW function"), where the
// system lets this user make one.
bool make_link(const fs::path& link, const fs::path& target, DWORD flags = 0) {
  return CreateSymbolicLinkW(link.c_str(), target.c_str(), flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
         CreateSymbolicLinkW(link.c_str(), target.c_str(), flags);
}

bool is_link(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// "CreateFileW function": without FILE_FLAG_OPEN_REPARSE_POINT a symbolic
// link opens the file it names, and the file's final path is what
// GetFinalPathNameByHandleW gives.
TEST_F(Files, LinksTheUserMadeAreReadAndWrittenThrough) {
  fs::create_directories(dir / "repo");
  put_bytes(dir / "repo" / "widget.txt", "old");
  // Wine answers the call without making a link.
  if (!make_link(dir / "widget.txt", dir / "repo" / "widget.txt") || !is_link(dir / "widget.txt")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  EXPECT_EQ(read_regular_file(dir / "widget.txt", 10).bytes, "old");
  ASSERT_TRUE(replace_file(dir / "widget.txt", "new"));
  EXPECT_TRUE(is_link(dir / "widget.txt"));
  EXPECT_EQ(bytes_of(dir / "repo" / "widget.txt"), "new");
  EXPECT_EQ(names_in(dir / "repo"), std::vector<std::string>{"widget.txt"});

  // A link to a folder is no file: not read, not replaced.
  fs::create_directories(dir / "folder");
  ASSERT_TRUE(make_link(dir / "posicao.txt", dir / "folder", SYMBOLIC_LINK_FLAG_DIRECTORY));
  EXPECT_EQ(read_regular_file(dir / "posicao.txt", 10).bytes, std::nullopt);
  EXPECT_FALSE(replace_file(dir / "posicao.txt", "1,2"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// The calls that make a write last, watched where the program's code calls
// the system: this test program's import table.
struct SyncTrace {
  static std::vector<std::string>& steps() {
    static std::vector<std::string> trace;
    return trace;
  }
  static inline decltype(&FlushFileBuffers) flush = nullptr;
  static inline decltype(&MoveFileExW) move = nullptr;

  static std::string final_name(HANDLE file) {
    wchar_t name[MAX_PATH * 2] = {};
    const DWORD length = GetFinalPathNameByHandleW(file, name, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    return length == 0 ? std::string("?") : fs::path(name).filename().string();
  }
  static BOOL WINAPI traced_flush(HANDLE file) {
    steps().push_back("flush " + final_name(file));
    return flush(file);
  }
  static BOOL WINAPI traced_move(const wchar_t* from, const wchar_t* to, DWORD flags) {
    steps().push_back("move " + fs::path(from).filename().string() + " -> " + fs::path(to).filename().string() +
                      ((flags & MOVEFILE_WRITE_THROUGH) != 0 ? " write-through" : ""));
    return move(from, to, flags);
  }
};

// The slot of `function` in this program's import table, which every call
// of the program's code to it goes through.
void** import_slot(const char* function) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name;
       ++library) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* named = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::string_view(reinterpret_cast<const char*>(named->Name)) == function) {
        return reinterpret_cast<void**>(&slots->u1.Function);
      }
    }
  }
  return nullptr;
}

template <class Function>
Function swap_import(const char* function, Function replacement) {
  void** slot = import_slot(function);
  if (slot == nullptr) return nullptr;
  DWORD protection = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  auto* original = reinterpret_cast<Function>(*slot);
  *slot = reinterpret_cast<void*>(replacement);
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return original;
}

// The new content reaches the disk before it takes the file's name
// ("FlushFileBuffers function"), and the move returns only once it is on
// the disk itself ("MoveFileExW function": MOVEFILE_WRITE_THROUGH).
TEST_F(Files, ReplaceFlushesTheFileBeforeTheMoveAndMovesThroughToTheDisk) {
  put_bytes(dir / "widget.txt", "old");
  SyncTrace::flush = swap_import("FlushFileBuffers", &SyncTrace::traced_flush);
  SyncTrace::move = swap_import("MoveFileExW", &SyncTrace::traced_move);
  ASSERT_TRUE(SyncTrace::flush && SyncTrace::move);
  SyncTrace::steps().clear();
  const auto replaced = replace_file(dir / "widget.txt", "new");
  swap_import("FlushFileBuffers", SyncTrace::flush);
  swap_import("MoveFileExW", SyncTrace::move);
  ASSERT_TRUE(replaced);
  const auto& steps = SyncTrace::steps();
  ASSERT_EQ(steps.size(), 2u) << ::testing::PrintToString(steps);
  EXPECT_TRUE(steps[0].starts_with("flush widget.txt.") && steps[0].ends_with(".tmp")) << steps[0];
  EXPECT_TRUE(steps[1].starts_with("move widget.txt.")) << steps[1];
  EXPECT_TRUE(steps[1].ends_with(".tmp -> widget.txt write-through")) << steps[1];
  EXPECT_EQ(bytes_of(dir / "widget.txt"), "new");
}

// Others may keep writing to a state file while it is read: the reader
// shares reading, writing and deletion.
TEST_F(Files, ReadOfAFileAnotherHandleWritesTo) {
  put_bytes(dir / "widget.txt", "abc");
  const HANDLE writer = CreateFileW((dir / "widget.txt").c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(read_regular_file(dir / "widget.txt", 10).bytes, "abc");
  CloseHandle(writer);
}

}  // namespace
}  // namespace tavoru::files
