#include "page_rules/popup_hosts.h"

#include <algorithm>

namespace tavoru::page_rules {

bool host_matches_popup_hosts(std::string_view host, std::span<const std::string_view> entries) {
  return std::ranges::any_of(entries, [host](std::string_view entry) {
    // A dotted suffix never matches the bare domain it names.
    return entry.starts_with('.') ? host.ends_with(entry) : host == entry;
  });
}

}  // namespace tavoru::page_rules
