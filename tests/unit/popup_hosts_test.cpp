/*
 * Checks how a host name is matched against the pop-up host list. An entry without a leading dot
 * has to equal the host, while an entry with one matches hosts that end in it, dot included. The
 * first test uses a list of its own, and the second applies the same rules to the list compiled
 * into the program.
 */
#include "page_rules/popup_hosts.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "base/service_config.h"

namespace tavoru::page_rules {
namespace {

constexpr std::array<std::string_view, 3> kEntries = {"login.example", ".apps.example", ".example.org"};

TEST(PopupHosts, ExactEntriesAndDottedSuffixes) {
  struct Case {
    std::string_view host;
    bool matches;
  } cases[] = {
      {"login.example", true},
      {"x.login.example", false},  // an exact entry names one host only
      {"Login.example", false},    // byte for byte
      {"login.example.", false},
      {"a.apps.example", true},
      {"a.b.apps.example", true},
      {"apps.example", false},  // the bare domain of a suffix entry
      {".apps.example", true},
      {"xapps.example", false},
      {"www.example.org", true},
      {"example.org", false},
      {"example.org.evil", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host_matches_popup_hosts(c.host, kEntries), c.matches) << c.host;
  // An empty list matches nothing, even a host that the list above names exactly.
  EXPECT_FALSE(host_matches_popup_hosts("login.example", {}));
}

TEST(PopupHosts, CompiledInListHasOneHostAndTwoDomains) {
  ASSERT_EQ(base::kPopupHosts.size(), 3u);
  EXPECT_FALSE(base::kPopupHosts[0].starts_with('.'));
  EXPECT_TRUE(base::kPopupHosts[1].starts_with('.'));
  EXPECT_TRUE(base::kPopupHosts[2].starts_with('.'));
  EXPECT_TRUE(host_matches_popup_hosts(base::kPopupHosts[0], base::kPopupHosts));
  // Dropping the leading dot leaves the bare domain, which a suffix entry does not cover; a site
  // served there would need an exact entry of its own.
  EXPECT_FALSE(host_matches_popup_hosts(base::kPopupHosts[1].substr(1), base::kPopupHosts));
  EXPECT_FALSE(host_matches_popup_hosts(base::kPopupHosts[2].substr(1), base::kPopupHosts));
}

}  // namespace
}  // namespace tavoru::page_rules
