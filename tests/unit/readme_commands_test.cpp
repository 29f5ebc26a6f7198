// The README's table of page commands against the program's own table: a
// command added, renamed or removed shows here until the README says so.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "commands/page_commands.h"

namespace tavoru::commands {
namespace {

constexpr std::string_view kAppPrefix = "app:";

std::string readme() {
  std::ifstream file(TAVORU_README);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The first cell of each row of the table under the header that starts with
// "| command | arguments |", with its backquotes taken off.
std::set<std::string> commands_in_readme_table(const std::string& text) {
  std::set<std::string> names;
  std::istringstream lines(text);
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("| command | arguments |")) {
      in_table = true;
      continue;
    }
    if (!in_table || line.starts_with("|---")) continue;
    if (!line.starts_with("| `")) break;
    const auto end = line.find('`', 3);
    if (end != std::string::npos) names.insert(line.substr(3, end - 3));
  }
  return names;
}

TEST(ReadmeCommands, TheTableListsEveryCommandAndNoOther) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << TAVORU_README;
  std::set<std::string> expected;
  for (const PageCommand& command : page_commands()) {
    if (command.name.starts_with(kAppPrefix)) {
      // Pages reach these as methods of `tavoru.app`.
      const std::string method = "`tavoru.app." + std::string(command.name.substr(kAppPrefix.size())) + "()`";
      EXPECT_NE(text.find(method), std::string::npos) << method << " is not in the README";
    } else {
      expected.insert(std::string(command.name));
    }
  }
  EXPECT_EQ(commands_in_readme_table(text), expected);
}

}  // namespace
}  // namespace tavoru::commands
