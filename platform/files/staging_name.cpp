#include "platform/files/staging_name.h"

#include <random>
#include <string>

namespace tavoru::files {

std::filesystem::path staging_name(const std::filesystem::path& path) {
  std::random_device entropy;
  std::filesystem::path staging = path;
  // Appended piece by piece: GCC 12 warns falsely about "." + a temporary.
  staging += ".";
  staging += std::to_string(entropy());
  staging += std::to_string(entropy());
  staging += ".tmp";
  return staging;
}

}  // namespace tavoru::files
