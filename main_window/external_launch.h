#pragma once

// Handing addresses to other programs. A page can ask many times in answer to
// one click; each such request would start a program.

#include <string>
#include <string_view>

#include "platform/api.h"

namespace tavoru::main_window {

// At most one launch (or one download) per user gesture, and none without one.
class GestureLimit {
 public:
  bool admit(const platform::UserGesture& gesture);

 private:
  platform::UserGesture last_;
};

// A mailto: address without its attach/attachment fields (any letter case,
// percent-encoded or not): a mail program would attach local files named
// by a page. Other addresses come back unchanged.
std::string without_mail_attachments(std::string_view url);

}  // namespace tavoru::main_window
