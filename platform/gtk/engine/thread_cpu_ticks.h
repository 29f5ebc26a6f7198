#pragma once

// The CPU time a thread has used, from its line in /proc/<pid>/task/<tid>/stat
// (user and system time, in clock ticks), and the pids of a children file.
// Kept free of system calls so the parsing can be checked.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavoru::gtk {

// The stat line is "pid (name) state ppid ..."; the name may hold spaces and
// parentheses, so the fields are counted from the last ')'. Time used in user
// mode and in kernel mode are the 14th and 15th fields.
inline std::optional<std::uint64_t> thread_cpu_ticks(std::string_view stat_line) {
  const auto name_end = stat_line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat_line.substr(name_end + 1);
  constexpr int kUserTimeField = 14;
  constexpr int kFirstFieldAfterName = 3;
  std::uint64_t total = 0;
  int field = kFirstFieldAfterName - 1;
  while (field < kUserTimeField + 1) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const auto end = std::min(rest.find(' '), rest.size());
    const std::string_view value = rest.substr(0, end);
    rest.remove_prefix(end);
    if (++field < kUserTimeField) continue;
    std::uint64_t ticks = 0;
    const auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), ticks);
    if (error != std::errc{} || at != value.data() + value.size()) return std::nullopt;
    total += ticks;
  }
  return total;
}

// A children file lists pids separated by spaces; anything else ends the list.
inline std::vector<int> child_pids(std::string_view children) {
  std::vector<int> pids;
  while (true) {
    const auto start = children.find_first_not_of(" \n");
    if (start == std::string_view::npos) break;
    children.remove_prefix(start);
    int pid = 0;
    const auto [at, error] = std::from_chars(children.data(), children.data() + children.size(), pid);
    if (error != std::errc{} || pid <= 0) break;
    pids.push_back(pid);
    children.remove_prefix(static_cast<std::size_t>(at - children.data()));
  }
  return pids;
}

}  // namespace tavoru::gtk
