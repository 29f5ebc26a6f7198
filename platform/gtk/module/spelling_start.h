#pragma once

// Spelling is checked from the user's first key in a window that takes
// typing. Reading the dictionary holds the UI thread some 0.2 s and adds
// some 40 MiB to the client (pt_BR, measured here): paid at start, that
// would hold up every start, a hidden one at logon included, and stay with
// users who only read. Paid at the first key, it delays that key once, and
// the word it begins is checked already.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace tavoru::gtk {

class SpellingStart {
 public:
  SpellingStart(WebKitWebContext* context, std::string language);

  // Watches `view` until spelling has started; the view may go first.
  void watch(WebKitWebView* view);

  struct Pending;  // shared with the views' handlers, which may outlive this

 private:
  std::shared_ptr<Pending> pending_;
};

}  // namespace tavoru::gtk
