// parse_url on arbitrary bytes: never crashes, serializes to printable
// ASCII, and parsing its own serialization changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto url = tavoru::base::parse_url(input);
  if (!url) return 0;

  const std::string href = url->href();
  for (char c : href) {
    if (c < 0x20 || c > 0x7E) std::abort();
  }
  const auto again = tavoru::base::parse_url(href);
  if (!again || again->href() != href || again->origin() != url->origin()) std::abort();

  if (url->is_special()) {
    if (!url->host || url->opaque_path || !url->path.starts_with('/')) std::abort();
    if (url->scheme != "file" && url->host->empty()) std::abort();
  }
  const std::string origin = url->origin();
  if (origin != "null") {
    const auto parsed_origin = tavoru::base::parse_url(origin);
    if (!parsed_origin || parsed_origin->origin() != origin) std::abort();
  }
  return 0;
}
