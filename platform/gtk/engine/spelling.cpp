#include "platform/gtk/engine/spelling.h"

#include <algorithm>

namespace tavoru::gtk {

void check_spelling(WebKitWebContext* context, const std::string& language) {
  // The languages first: switched on without them, the checker would load
  // the locale's dictionary too.
  if (!language.empty()) {
    std::string dictionary = language;
    std::ranges::replace(dictionary, '-', '_');
    const char* dictionaries[] = {dictionary.c_str(), nullptr};
    webkit_web_context_set_spell_checking_languages(context, dictionaries);
  }
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace tavoru::gtk
