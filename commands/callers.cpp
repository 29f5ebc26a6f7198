#include "commands/callers.h"

#include <algorithm>
#include <optional>

#include "base/url.h"

namespace tavoru::commands {

namespace {

// Scheme, host and port compared after parsing, so that an explicit default
// port equals an absent one. An opaque origin ("null") never matches.
bool same_origin(std::string_view caller_origin, std::string_view allowed_origin) {
  const std::optional<base::Url> caller = base::parse_url(caller_origin);
  const std::optional<base::Url> allowed = base::parse_url(allowed_origin);
  if (!caller || !allowed || !caller->host || !allowed->host) return false;
  return caller->scheme == allowed->scheme && *caller->host == *allowed->host &&
         caller->effective_port() == allowed->effective_port();
}

bool context_admits(const CallerContext& context, std::string_view window_label,
                    const platform::CallerFrame& caller) {
  if (std::ranges::find(context.windows, window_label) == context.windows.end()) return false;
  if (context.local) return caller.local_content;
  return !caller.local_content && same_origin(caller.origin, context.remote_origin);
}

}  // namespace

bool admits(std::span<const CallerContext> contexts, std::string_view window_label,
            const platform::CallerFrame& caller) {
  return std::ranges::any_of(contexts,
                             [&](const CallerContext& context) { return context_admits(context, window_label, caller); });
}

}  // namespace tavoru::commands
