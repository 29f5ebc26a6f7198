#pragma once

// Spelling checked in pages' text fields as one types, with a misspelt
// word's corrections first in its context menu.

#include <webkit2/webkit2.h>

#include <string>

namespace tavoru::gtk {

// Checks in `language`, a BCP 47 tag such as "pt-BR" (whose dictionary is
// named "pt_BR"), or in the system's locale when it is empty. Without that
// dictionary on the system the fields go unchecked. The dictionary is read
// at once, on the calling thread.
void check_spelling(WebKitWebContext* context, const std::string& language);

}  // namespace tavoru::gtk
