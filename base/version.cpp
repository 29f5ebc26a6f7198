#include "base/version.h"

#include "base/product_version.h"

namespace tavoru::base {

std::string to_string(const SemanticVersion& version) {
  std::string text =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  for (std::size_t i = 0; i < version.pre_release.size(); ++i) {
    text += (i == 0 ? "-" : ".") + version.pre_release[i];
  }
  if (!version.build_metadata.empty()) text += "+" + version.build_metadata;
  return text;
}

const SemanticVersion& application_version() {
  static const SemanticVersion version{kVersionMajor, kVersionMinor, kVersionPatch, {}, {}};
  return version;
}

}  // namespace tavoru::base
