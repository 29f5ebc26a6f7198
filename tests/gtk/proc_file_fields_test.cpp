#include "platform/gtk/engine/proc_file_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavoru::gtk {
namespace {

TEST(ProcFileFields, AddsUserAndSystemTimeWhateverTheName) {
  struct Case {
    const char* line;
    std::optional<std::uint64_t> ticks;
  } cases[] = {
      {"4242 (WebKitWebProces) S 4200 4200 4200 0 -1 4194560 9000 0 12 0 731 96 0 0 20 0 24 0 500 1 2\n", 827},
      {"17 (a (b) c) R 1 17 17 0 -1 0 0 0 0 0 5 7 0 0 20 0 1 0 9 1 1", 12},
      {"17 (x) R 1 17 17 0 -1 0 0 0 0 0 5", std::nullopt},  // cut short
      {"17 (x) R 1 17 17 0 -1 0 0 0 0 0 5 -7 0", std::nullopt},
      {"17 x R 1 17 17 0 -1 0 0 0 0 0 5 7 0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(thread_cpu_ticks(c.line), c.ticks) << c.line;
}

TEST(ProcFileFields, ReadsTheChildrenList) {
  EXPECT_EQ(child_pids("4242 4250 \n"), (std::vector<int>{4242, 4250}));
  EXPECT_EQ(child_pids(""), std::vector<int>{});
  EXPECT_EQ(child_pids("12 x 13"), std::vector<int>{12});
}

TEST(ProcFileFields, TakesTheSharedPagesFromTheResidentOnes) {
  struct Case {
    const char* statm;
    std::optional<std::uint64_t> own;
  } cases[] = {
      {"421880 61250 38340 4 0 48000 0\n", 22910},
      {"10 5 5 1 0 3 0", 0},
      {"10 5 7 1 0 3 0", 0},  // shared counted as pages came and went
      {"10 5", std::nullopt},
      {"10 x 5 1 0 3 0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(own_resident_pages(c.statm), c.own) << c.statm;
}

}  // namespace
}  // namespace tavoru::gtk
