#pragma once

// What /proc says of a thread and its children: the CPU time a thread has
// used, from its line in /proc/<pid>/task/<tid>/stat (user and system time,
// in clock ticks), the pids of a children file, and a process's memory of
// its own from its statm file. Kept free of system calls so the parsing can
// be checked.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavoru::gtk {
namespace proc_fields {

// The next field of `text`, up to a space or the line's end, taken off it.
inline std::string_view next(std::string_view& text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \n"), text.size()));
  const auto end = std::min(text.find_first_of(" \n"), text.size());
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end);
  return field;
}

// `field` as a number, when it is one and nothing else.
template <class Number>
std::optional<Number> number(std::string_view field) {
  Number value{};
  const auto [at, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc{} || at != field.data() + field.size()) return std::nullopt;
  return value;
}

}  // namespace proc_fields

// The stat line is "pid (name) state ppid ..."; the name may hold spaces and
// parentheses, so the fields are counted from the last ')'. Time used in user
// mode and in kernel mode are the 14th and 15th fields.
inline std::optional<std::uint64_t> thread_cpu_ticks(std::string_view stat_line) {
  const auto name_end = stat_line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat_line.substr(name_end + 1);
  for (int field = 3; field < 14; ++field) proc_fields::next(rest);
  const auto user = proc_fields::number<std::uint64_t>(proc_fields::next(rest));
  const auto system = proc_fields::number<std::uint64_t>(proc_fields::next(rest));
  if (!user || !system) return std::nullopt;
  return *user + *system;
}

// A children file lists pids separated by spaces; anything else ends the list.
inline std::vector<int> child_pids(std::string_view children) {
  std::vector<int> pids;
  while (const auto pid = proc_fields::number<int>(proc_fields::next(children))) {
    if (*pid <= 0) break;
    pids.push_back(*pid);
  }
  return pids;
}

// statm holds sizes in pages: the whole, what is resident, and of that what
// is shared (file pages, the libraries' among them, and shared memory). What
// is resident and not shared is the process's own: its heaps.
inline std::optional<std::uint64_t> own_resident_pages(std::string_view statm) {
  proc_fields::next(statm);
  const auto resident = proc_fields::number<std::uint64_t>(proc_fields::next(statm));
  const auto shared = proc_fields::number<std::uint64_t>(proc_fields::next(statm));
  if (!resident || !shared) return std::nullopt;
  return *resident > *shared ? *resident - *shared : 0;
}

}  // namespace tavoru::gtk
