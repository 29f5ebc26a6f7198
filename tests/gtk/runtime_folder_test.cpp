#include "platform/gtk/launch/runtime_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavoru::gtk {
namespace {

TEST(RuntimeFolderPath, UsesAnAbsoluteRuntimeDirAndFallsBackToTheUsersCache) {
  struct Case {
    std::optional<std::string_view> runtime_dir;
    std::string expected;
  };
  const Case cases[] = {
      {"/run/user/1000", "/run/user/1000/app.x"},
      {"/run/user/1000///", "/run/user/1000/app.x"},
      {"/", "/app.x"},
      {std::nullopt, "/home/ana/.cache/app.x-instance"},
      {"", "/home/ana/.cache/app.x-instance"},
      {"run/user/1000", "/home/ana/.cache/app.x-instance"},  // relative: would depend on the working directory
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtime_folder_path(c.runtime_dir, "/home/ana/.cache/", "app.x"), c.expected)
        << (c.runtime_dir ? std::string(*c.runtime_dir) : "(unset)");
  }
}

TEST(RuntimeFolderChoices, TheUsersCacheComesAfterTheRuntimeDir) {
  EXPECT_EQ(runtime_folder_choices("/run/user/1000", "/home/ana/.cache", "app.x"),
            (std::vector<std::string>{"/run/user/1000/app.x", "/home/ana/.cache/app.x-instance"}));
  EXPECT_EQ(runtime_folder_choices(std::nullopt, "/home/ana/.cache", "app.x"),
            (std::vector<std::string>{"/home/ana/.cache/app.x-instance"}));
  EXPECT_EQ(runtime_folder_choices("relative", "/home/ana/.cache", "app.x"),
            (std::vector<std::string>{"/home/ana/.cache/app.x-instance"}));
}

TEST(LockFile, OnlyAPlainFileOfTheUsersOwnWithOneNameIsKept) {
  struct Case {
    LockFileFacts facts;
    bool own;
  };
  const Case cases[] = {
      {{true, 1000, 1}, true},
      {{true, 65534, 1}, false},  // left by another user, who may hold it locked
      {{true, 0, 1}, false},
      {{false, 1000, 1}, false},  // a FIFO, a device, a directory
      {{true, 1000, 2}, false},   // a hard link to a file elsewhere
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lock_file_is_own(c.facts, 1000), c.own) << c.facts.owner << " " << c.facts.links;
  }
}

TEST(JudgeRuntimeFolder, TrustsOnlyOwnClosedDirectories) {
  struct Case {
    FolderFacts facts;
    FolderVerdict expected;
  };
  const Case cases[] = {
      {{true, 1000, 0700}, FolderVerdict::Trusted},
      {{true, 1000, 0500}, FolderVerdict::Trusted},
      {{false, 1000, 0700}, FolderVerdict::NotADirectory},
      {{true, 0, 0700}, FolderVerdict::OwnedBySomeoneElse},
      {{true, 1000, 0750}, FolderVerdict::OpenToOthers},
      {{true, 1000, 0701}, FolderVerdict::OpenToOthers},
      {{true, 1000, 01777}, FolderVerdict::OpenToOthers},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judge_runtime_folder(c.facts, 1000), c.expected) << std::oct << c.facts.mode;
  }
}

TEST(SocketAddress, RefusesPathsTheAddressWouldCut) {
  const std::size_t capacity = sizeof(sockaddr_un{}.sun_path);
  EXPECT_TRUE(fits_socket_address("/" + std::string(capacity - 2, 'a')));
  EXPECT_FALSE(fits_socket_address("/" + std::string(capacity - 1, 'a')));
  EXPECT_FALSE(fits_socket_address(""));
  EXPECT_FALSE(fits_socket_address(std::string("/a\0b", 4)));
}

TEST(SocketAddress, GoesThroughTheFolderDescriptorWhenThePathIsTooLong) {
  EXPECT_EQ(socket_address_path("/run/user/1000/app.x", 7, "app.x-sic"), "/run/user/1000/app.x/app.x-sic");

  const std::string deep = "/" + std::string(120, 'd');
  const std::string through_fd = socket_address_path(deep, 7, "app.x-sic");
  EXPECT_EQ(through_fd, "/proc/self/fd/7/app.x-sic");
  EXPECT_TRUE(fits_socket_address(through_fd));

  EXPECT_EQ(socket_address_path(deep, 7, std::string(120, 'n')), "");
}

}  // namespace
}  // namespace tavoru::gtk
