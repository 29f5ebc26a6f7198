#pragma once

// Handing addresses to other programs. A page can ask many times in answer to
// one click; each such request would start a program.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "page_rules/rate_limit.h"
#include "platform/api.h"

namespace tavoru::page_rules {

// At most one launch (or one download) per user gesture, and none without
// one. A page that answers every click (or every key press) with a launch
// still gets no more than kPerMinute of them a minute.
class GestureLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kPerMinute = 10;
  static constexpr Clock::duration kWithin = std::chrono::minutes(1);

  bool admit(const platform::UserGesture& gesture, Clock::time_point now = Clock::now());

 private:
  platform::UserGesture last_;
  RateLimit admitted_{kPerMinute, kWithin};
};

// A mailto: address without the fields through which a mail program would
// attach local files that a page names: attach and attachment, percent-
// encoded or not, and any field whose decoded name holds a NUL, blanks at
// its ends or capitals, which mail programs each read their own way. Other
// addresses come back unchanged.
std::string without_mail_attachments(std::string_view url);

}  // namespace tavoru::page_rules
