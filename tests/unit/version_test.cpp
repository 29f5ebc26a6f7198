#include "app/version.h"

#include <gtest/gtest.h>

#include "app/identity.h"

namespace tavoru::app {
namespace {

TEST(Version, FormatsEverySemanticVersionPiece) {
  struct Case {
    SemanticVersion version;
    const char* text;
  } cases[] = {
      {{2, 0, 11, {}, {}}, "2.0.11"},
      {{1, 2, 3, {"rc", "1"}, {}}, "1.2.3-rc.1"},
      {{1, 2, 3, {}, "build.7"}, "1.2.3+build.7"},
      {{0, 0, 0, {"alpha"}, "sha.5114f85"}, "0.0.0-alpha+sha.5114f85"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_string(c.version), c.text);
}

TEST(Version, ApplicationIdentity) {
  auto id = identity();
  EXPECT_EQ(id.product_name, "Tavoru");
  EXPECT_EQ(id.version, "2.0.11");
  EXPECT_EQ(id.identifier, "app.tavoru.windows");
}

}  // namespace
}  // namespace tavoru::app
