#pragma once

// Domains where anyone can publish pages (the private section of the Public
// Suffix List: application hosting, blogs, shared storage): a page there is
// nobody's in particular, whoever else runs pages on the same domain.

#include <string_view>

namespace tavoru::page_rules {

// Whether `host` (as a parsed URL names it: lower case, non-ASCII labels in
// their ASCII form) lies on such a domain, or is the domain itself. A test
// build may name loopback hosts that count as such.
bool on_hosting_domain(std::string_view host);

}  // namespace tavoru::page_rules
