#include "app/permissions.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "app/service_config.h"
#include "app/url.h"

namespace tavoru::app {

namespace {

// Where a granted call may come from: the program's local page, or a page
// whose origin is `remote_origin`; either way only from the listed windows.
struct PageContext {
  bool local = false;
  std::string_view remote_origin;
  std::array<std::string_view, 2> windows;
};

constexpr std::array<std::string_view, 2> kPageWindows = {"main", "widgets"};

constexpr std::array<PageContext, 4> kPageContexts = {{
    {true, {}, kPageWindows},
    {false, kServiceOrigin, kPageWindows},
    {false, kAlternateOrigin, kPageWindows},
    {false, kTestOrigin, kPageWindows},
}};

struct Grant {
  std::string_view command;
  std::span<const PageContext> contexts;
};

// Every name a page may call. A name that is missing here is refused, which
// covers the launch-at-login, notification and URL-opener facilities: pages
// reach those only through the commands below.
constexpr std::array<Grant, 9> kGrants = {{
    {"abrir_tavoru", kPageContexts},
    {"atualizar_app", kPageContexts},
    {"atualizar_widgets", kPageContexts},
    {"avisar", kPageContexts},
    {"ligar_widget", kPageContexts},
    {"versao_app", kPageContexts},
    {"app:name", kPageContexts},
    {"app:version", kPageContexts},
    {"app:identifier", kPageContexts},
}};

// Scheme, host and port compared after parsing, so that an explicit default
// port equals an absent one. An opaque origin ("null") never matches.
bool same_origin(std::string_view caller_origin, std::string_view allowed_origin) {
  const std::optional<Url> caller = parse_url(caller_origin);
  const std::optional<Url> allowed = parse_url(allowed_origin);
  if (!caller || !allowed || !caller->host || !allowed->host) return false;
  return caller->scheme == allowed->scheme && *caller->host == *allowed->host &&
         caller->effective_port() == allowed->effective_port();
}

bool context_admits(const PageContext& context, std::string_view window_label, const platform::CallerFrame& caller) {
  const bool window_matches =
      std::find(context.windows.begin(), context.windows.end(), window_label) != context.windows.end();
  if (!window_matches) return false;
  if (context.local) return caller.local_content;
  return !caller.local_content && same_origin(caller.origin, context.remote_origin);
}

}  // namespace

bool is_call_permitted(std::string_view command, std::string_view window_label, const platform::CallerFrame& caller) {
  const auto grant =
      std::find_if(kGrants.begin(), kGrants.end(), [command](const Grant& entry) { return entry.command == command; });
  if (grant == kGrants.end()) return false;
  return std::any_of(grant->contexts.begin(), grant->contexts.end(),
                     [&](const PageContext& context) { return context_admits(context, window_label, caller); });
}

}  // namespace tavoru::app
