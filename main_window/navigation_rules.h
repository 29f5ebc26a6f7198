#pragma once

// Which top-level addresses a window of the program may show. The windows
// have no address bar and no Back button: a page that took one over would
// keep it.

#include <string_view>

#include "base/url.h"
#include "platform/api.h"

namespace tavoru::main_window {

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

// The program's own navigations stay; the service's pages stay; the local
// content only when the program loads it. A sign-in page stays only when the
// service's own document sent the window there, or when the sign-in page the
// window shows carries on its own sign-in: a frame of another site (even one
// of a pop-up host) or a pop-up cannot make it the window's page. Anything
// else goes to the system only when the user asked for it, and is refused
// otherwise: a frame of another site, a script or a dropped file cannot move
// the window. Asked about any frame, it lets web documents through (the page
// is asked about again) and refuses what no frame may show.
PageTarget judge_navigation(const platform::NavigationRequest& request);

// A new window for `url`: sign-in pop-ups that the service's own document
// opens open inside, the rest as above.
PageTarget judge_new_window(const platform::NewWindowRequest& request);

}  // namespace tavoru::main_window
