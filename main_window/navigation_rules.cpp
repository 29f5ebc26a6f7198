#include "main_window/navigation_rules.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/service_config.h"
#include "main_window/popup_hosts.h"

namespace tavoru::main_window {
namespace {

constexpr std::array<std::string_view, 4> kExternalSchemes = {"http", "https", "mailto", "tel"};
// What a frame shows by itself. Not file: (a dropped file, a page reaching
// into the user's files), not the local content, not other programs' schemes.
constexpr std::array<std::string_view, 5> kFrameSchemes = {"http", "https", "data", "blob", "about"};

std::optional<std::string> origin_of(const std::string& address) {
  const auto url = base::parse_url(address);
  if (!url) return std::nullopt;
  return url->origin();
}

// The one who sent the window to a sign-in page: the service's own document,
// or the sign-in page shown now going on with its sign-in (its forms, its
// redirects). A frame of another origin inside either is neither.
bool may_send_to_sign_in(const platform::NavigationRequest& request) {
  const auto sender = origin_of(request.referrer);
  if (!sender) return false;
  if (is_service_origin(*sender)) return true;
  const auto shown = base::parse_url(request.shown_page);
  return shown && is_sign_in_page(*shown) && shown->origin() == *sender;
}

}  // namespace

bool is_service_origin(std::string_view serialized_origin) {
  return std::ranges::find(base::kAllowedOrigins, serialized_origin) != base::kAllowedOrigins.end();
}

bool is_service_page(const base::Url& url) { return url.scheme == "https" && is_service_origin(url.origin()); }

bool is_sign_in_page(const base::Url& url) {
  return url.scheme == "https" && url.host && host_matches_popup_hosts(*url.host, base::kPopupHosts);
}

bool is_service_document(const platform::Initiator& initiator) {
  const auto origin = origin_of(initiator);
  return origin && is_service_origin(*origin);
}

bool may_open_outside(const base::Url& url) {
  return std::ranges::find(kExternalSchemes, url.scheme) != kExternalSchemes.end();
}

PageTarget judge_navigation(const platform::NavigationRequest& request) {
  if (request.by_program) return PageTarget::Inside;
  if (request.local_content) return PageTarget::Nowhere;
  const auto url = base::parse_url(request.url);
  if (!url) return PageTarget::Nowhere;
  // A frame may show other sites' documents; whether one may replace the
  // window's page is asked again once it is known to be the page.
  if (request.scope == platform::NavigationScope::AnyFrame &&
      std::ranges::find(kFrameSchemes, url->scheme) != kFrameSchemes.end()) {
    return PageTarget::Inside;
  }
  if (request.scope == platform::NavigationScope::Page &&
      (is_service_page(*url) || (is_sign_in_page(*url) && may_send_to_sign_in(request)))) {
    return PageTarget::Inside;
  }
  if (request.gesture && may_open_outside(*url)) return PageTarget::Outside;
  return PageTarget::Nowhere;
}

PageTarget judge_new_window(const platform::NewWindowRequest& request) {
  const auto url = base::parse_url(request.url);
  if (!url) return PageTarget::Nowhere;
  if (is_sign_in_page(*url) && is_service_document(request.opener)) return PageTarget::Inside;
  if (request.gesture && may_open_outside(*url)) return PageTarget::Outside;
  return PageTarget::Nowhere;
}

}  // namespace tavoru::main_window
