#pragma once

#include <span>
#include <string_view>

namespace tavoru::page_rules {

// Byte-exact host match against an allow-list: an entry that begins with "."
// matches hosts ending with it, any other entry matches only itself.
bool host_matches_popup_hosts(std::string_view host, std::span<const std::string_view> entries);

}  // namespace tavoru::page_rules
