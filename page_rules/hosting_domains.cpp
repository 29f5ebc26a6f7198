#include "page_rules/hosting_domains.h"

#include <algorithm>
#include <string>

#include "base/service_config.h"

#if TAVORU_HOSTING_SUFFIXES_FROM_LIBPSL
#include <libpsl.h>
#else
#include <span>

#include "page_rules/hosting_suffix_table.h"
#endif

namespace tavoru::page_rules {
namespace {

#if TAVORU_HOSTING_SUFFIXES_FROM_LIBPSL

// The newest of the library's own list and the system's copy, read once.
const psl_ctx_t* suffix_list() {
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

bool under_private_suffix(const std::string& host) {
  const psl_ctx_t* list = suffix_list();
  if (!list) return false;
  // The longest suffix of the host under which anyone may register names.
  const char* suffix = psl_unregistrable_domain(list, host.c_str());
  // Without the implied rule that every unknown top-level name is a suffix,
  // which would count an address or a one-label host.
  return suffix && psl_is_public_suffix2(list, suffix, PSL_TYPE_PRIVATE | PSL_TYPE_NO_STAR_RULE) != 0;
}

#else

bool listed(std::span<const std::string_view> rules, std::string_view name) {
  return std::ranges::binary_search(rules, name);
}

// The list's own rules: a name, "*." before a name (every name one label
// under it), "!" before a name (not a suffix, though a wildcard covers it).
bool under_private_suffix(const std::string& host) {
  std::string_view candidate = host;
  while (!candidate.empty()) {
    if (listed(kHostingExceptions, candidate)) return false;
    if (listed(kHostingSuffixes, candidate)) return true;
    const std::size_t dot = candidate.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view parent = candidate.substr(dot + 1);
    if (listed(kHostingWildcards, parent)) return true;
    candidate = parent;
  }
  return false;
}

#endif

}  // namespace

bool on_hosting_domain(std::string_view host) {
  if (host.empty()) return false;
  if (std::ranges::find(base::kTestHostingHosts, host) != base::kTestHostingHosts.end()) return true;
  return under_private_suffix(std::string(host));
}

}  // namespace tavoru::page_rules
