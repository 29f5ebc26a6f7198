#include "page_rules/navigation_rules.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "base/service_config.h"
#include "page_rules/hosting_domains.h"
#include "page_rules/popup_hosts.h"

namespace tavoru::page_rules {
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

// Where the navigation began, before any redirect: the address asked for
// itself where the backend does not tell.
const std::string& first_address(const platform::NavigationRequest& request) {
  return request.first_url.empty() ? request.url : request.first_url;
}

// The service's own document sent the window to this very origin: the
// navigation began there, not at a page that redirected it on.
bool service_sent_to_origin(const platform::NavigationRequest& request, const base::Url& url) {
  if (!is_service_document(request.referrer)) return false;
  const auto first = origin_of(first_address(request));
  return first && *first == url.origin();
}

// Started by the service's own document, or by the page shown now while it
// is on the service's errand. A frame of another origin inside either, or a
// pop-up moving its opener, is neither.
bool on_services_errand(const platform::NavigationRequest& request, const ServiceErrands& errands) {
  if (is_service_document(request.referrer)) return true;
  const auto sender = origin_of(request.referrer);
  const auto shown = origin_of(request.shown_page);
  return sender && shown && *sender == *shown && errands.on_errand(*shown);
}

bool may_become_the_page(const platform::NavigationRequest& request, const ServiceErrands& errands,
                         const base::Url& url) {
  if (is_service_page(url)) return true;
  if (url.scheme != "https" || !url.host || !on_services_errand(request, errands)) return false;
  if (!on_hosting_domain(*url.host)) return true;
  return errands.sent_by_service(url.origin()) || service_sent_to_origin(request, url);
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

bool ServiceErrands::on_errand(std::string_view origin) const {
  return std::ranges::find(errand_origins_, origin) != errand_origins_.end();
}

bool ServiceErrands::sent_by_service(std::string_view origin) const {
  return std::ranges::find(hosting_origins_, origin) != hosting_origins_.end();
}

void ServiceErrands::remember(std::deque<std::string>& origins, std::string origin) {
  if (std::ranges::find(origins, origin) != origins.end()) return;
  origins.push_back(std::move(origin));
  if (origins.size() > kRemembered) origins.pop_front();
}

void ServiceErrands::note(const platform::NavigationRequest& request) {
  if (request.scope != platform::NavigationScope::Page || request.by_program) return;
  const auto url = base::parse_url(request.url);
  if (!url || is_service_page(*url) || !may_become_the_page(request, *this, *url)) return;
  remember(errand_origins_, url->origin());
  // Where the service's own document sent the window, even when that page
  // handed it on at once (a sign-in's start on the service's hand-back).
  if (!is_service_document(request.referrer)) return;
  const auto first = base::parse_url(first_address(request));
  if (first && first->scheme == "https" && first->host && on_hosting_domain(*first->host)) {
    remember(hosting_origins_, first->origin());
  }
}

PageTarget judge_navigation(const platform::NavigationRequest& request, const ServiceErrands& errands) {
  if (request.by_program) return PageTarget::Inside;
  if (request.local_content) return PageTarget::Nowhere;
  const auto url = base::parse_url(request.url);
  if (!url) return PageTarget::Nowhere;
  // Back and forward are the service's own: its pages, or the pages it sent
  // the window to, were all let in once, but a frame must not choose which.
  if (request.history_move && request.scope == platform::NavigationScope::Page) {
    return is_service_document(request.referrer) ? PageTarget::Inside : PageTarget::Nowhere;
  }
  // A frame may show other sites' documents; whether one may replace the
  // window's page is asked again once it is known to be the page.
  if (request.scope == platform::NavigationScope::AnyFrame &&
      std::ranges::find(kFrameSchemes, url->scheme) != kFrameSchemes.end()) {
    return PageTarget::Inside;
  }
  if (request.scope == platform::NavigationScope::Page && may_become_the_page(request, errands, *url)) {
    return PageTarget::Inside;
  }
  if (request.gesture && may_open_outside(*url)) return PageTarget::Outside;
  return PageTarget::Nowhere;
}

PageTarget judge_new_window(const platform::NewWindowRequest& request) {
  const auto url = base::parse_url(request.url);
  if (!url) return PageTarget::Nowhere;
  const bool by_service = is_service_document(request.opener);
  if (is_sign_in_page(*url) && by_service) return PageTarget::Inside;
  if ((request.gesture || by_service) && may_open_outside(*url)) return PageTarget::Outside;
  return PageTarget::Nowhere;
}

}  // namespace tavoru::page_rules
