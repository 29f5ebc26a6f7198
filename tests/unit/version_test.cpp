#include "base/version.h"

#include <gtest/gtest.h>

#include "base/identity.h"
#include "base/product_version.h"

namespace tavoru::base {
namespace {

TEST(Version, FormatsEverySemanticVersionPiece) {
  struct Case {
    SemanticVersion version;
    const char* text;
  } cases[] = {
      {{3, 14, 159, {}, {}}, "3.14.159"},
      {{1, 2, 3, {"rc", "1"}, {}}, "1.2.3-rc.1"},
      {{1, 2, 3, {}, "build.7"}, "1.2.3+build.7"},
      {{0, 0, 0, {"alpha"}, "sha.5114f85"}, "0.0.0-alpha+sha.5114f85"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(c.version), c.text);
}

TEST(Version, ApplicationIdentity) {
  auto id = identity();
  EXPECT_EQ(id.product_name, "Tavoru");
  EXPECT_EQ(id.version, kVersionText);
  EXPECT_EQ(id.identifier, "app.tavoru.windows");
  EXPECT_EQ(id.program_name, "tavoru");
}

}  // namespace
}  // namespace tavoru::base
