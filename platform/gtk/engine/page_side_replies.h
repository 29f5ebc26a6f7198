#pragma once

// The answers a document may get inside its own web process: the program's
// page-side replies (commands whose answer never changes) that its call
// admission lets through for that document's window and origin.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::gtk {

struct DocumentPageSideReplies {
  std::string origin;                         // the document's origin, as the engine serializes it
  std::map<std::string, std::string> bodies;  // command -> reply body, as the page's script reads it
  std::set<std::string> delivered_too;        // those of `bodies` whose calls still go to the program
};

// For the top document at `uri` in the window labelled `window_label`. Empty
// where the admission cannot say who it admits, and for documents without an
// origin of their own.
DocumentPageSideReplies page_side_replies_for(const platform::PageCallAdmission& admission,
                                              std::string_view window_label, std::string_view uri);

}  // namespace tavoru::gtk
