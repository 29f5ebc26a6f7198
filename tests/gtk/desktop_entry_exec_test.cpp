#include "platform/gtk/desktop/desktop_entry_exec.h"

#include <gtest/gtest.h>

#include <string>

namespace tavoru::gtk {
namespace {

TEST(QuoteExecArgument, QuotesReservedCharactersAndDoublesPercent) {
  struct Case {
    std::string argument;
    std::string expected;
  };
  const Case cases[] = {
      {"/usr/bin/tavoru", "/usr/bin/tavoru"},
      {"--minimizado", "--minimizado"},
      {"/opt/Meus Programas/tavoru", R"("/opt/Meus Programas/tavoru")"},
      {"/opt/a$HOME/t", R"("/opt/a\$HOME/t")"},
      {R"(/opt/"x"/t)", R"("/opt/\"x\"/t")"},
      {"/opt/`id`/t", R"("/opt/\`id\`/t")"},
      {R"(/opt/a\b/t)", R"("/opt/a\\b/t")"},
      {"/opt/it's/t", R"("/opt/it's/t")"},
      {"/opt/a;b|c&d/t", R"("/opt/a;b|c&d/t")"},
      {"/opt/100%/t", "/opt/100%%/t"},
      {"/opt/100% x/t", R"("/opt/100%% x/t")"},
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_exec_argument(c.argument), c.expected) << c.argument;
}

TEST(ExecLine, JoinsTheExecutableAndItsQuotedArguments) {
  EXPECT_EQ(exec_line("/opt/Meus Programas/tavoru", {"--minimizado"}), R"("/opt/Meus Programas/tavoru" --minimizado)");
  EXPECT_EQ(exec_line("/usr/bin/tavoru", {}), "/usr/bin/tavoru");
  EXPECT_EQ(exec_line("/usr/bin/tavoru", {"a b", "%u"}), R"(/usr/bin/tavoru "a b" %%u)");
}

}  // namespace
}  // namespace tavoru::gtk
