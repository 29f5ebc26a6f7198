// The hosting domains of the Windows build: the Public Suffix List's private
// section, compiled in from Debian's copy, with its wildcard rules.

#include <gtest/gtest.h>

#include <string_view>

#include "page_rules/hosting_domains.h"

namespace tavoru::page_rules {
namespace {

TEST(HostingDomains, AreTheListsPrivateSectionWithItsWildcards) {
  const struct {
    std::string_view host;
    bool hosting;
  } cases[] = {
      {"golpe.firebaseapp.com", true}, {"firebaseapp.com", true},        {"a.b.github.io", true},
      {"x.blogspot.com.br", true},     {"a.b.compute.amazonaws.com", true}, {"accounts.google.com", false},
      {"banco.com.br", false},         {"tavoru.com.br", false},          {"127.0.0.1", false},
      {"com", false},                  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(on_hosting_domain(c.host), c.hosting) << c.host;
}

}  // namespace
}  // namespace tavoru::page_rules
