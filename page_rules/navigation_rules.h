#pragma once

// Which top-level addresses a window of the program may show. The windows
// have no address bar and no Back button: a page that took one over would
// keep it.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "base/url.h"
#include "platform/api.h"

namespace tavoru::page_rules {

enum class PageTarget {
  Inside,   // the window goes there
  Outside,  // the system's default handler gets the address
  Nowhere,  // refused
};

// Pages of the service's own origins.
bool is_service_page(const base::Url& url);
bool is_service_origin(std::string_view serialized_origin);

// Sign-in pages of the pop-up hosts, over HTTPS only.
bool is_sign_in_page(const base::Url& url);

// Whether the engine names a document of the service's own origins as the
// one that asked.
bool is_service_document(const platform::Initiator& initiator);

// Web, mail and phone addresses; never local files, shares or custom handlers.
bool may_open_outside(const base::Url& url);

// Where the service has sent a window (and the pop-ups opened from it): the
// origins of the pages it went to on the service's errand (sent there by the
// service's own document, or by such a page going on with what it does),
// and those of them on a hosting domain that the service's own document
// sent the window to itself.
class ServiceErrands {
 public:
  bool on_errand(std::string_view origin) const;
  bool sent_by_service(std::string_view origin) const;
  // Remembers what a page navigation tells of the errand, once it is let
  // through as the window's page.
  void note(const platform::NavigationRequest& request);

 private:
  static constexpr std::size_t kRemembered = 64;
  static void remember(std::deque<std::string>& origins, std::string origin);

  std::deque<std::string> errand_origins_;
  std::deque<std::string> hosting_origins_;
};

// The program's own navigations stay; the service's pages stay; the local
// content only when the program loads it. A navigation the service's own
// document starts goes to any HTTPS page, and so does one that the page shown
// now starts when it is on the service's errand: its forms, its redirects,
// one identity provider handing over to another, its way back. A page on a
// hosting domain is the exception: it becomes the window's page only at an
// origin the service's own document sent the window to. A frame of another
// origin, a pop-up or a page nobody sent cannot move the window: what the
// user asked for goes to the system, the rest is refused; so is plain HTTP,
// and so are blank, script and local documents. A move through the window's
// back/forward list is the user's or the service's own. Asked about any
// frame, it lets web documents through (the page is asked about again) and
// refuses what no frame may show.
PageTarget judge_navigation(const platform::NavigationRequest& request, const ServiceErrands& errands = {});

// A new window for `url`: sign-in pop-ups that the service's own document
// opens open inside; web, mail and phone addresses go to the system when the
// user asked for them or the service's own document did; the rest is refused.
PageTarget judge_new_window(const platform::NewWindowRequest& request);

}  // namespace tavoru::page_rules
