#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavoru::base {

// A Semantic Versioning 2.0.0 version.
struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  std::vector<std::string> pre_release;
  std::string build_metadata;
};

// "major.minor.patch", then "-" and the pre-release identifiers joined by
// ".", then "+" and the build metadata.
std::string to_string(const SemanticVersion& version);

// The client's own version.
const SemanticVersion& application_version();

}  // namespace tavoru::base
