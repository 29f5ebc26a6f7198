#pragma once

// When a page that stops answering is taken for hung. Its process is then
// ended, and the page comes back (or is given up) as after a crash, under
// the same ReloadLimit (page_recovery.h).
//
// Two ways: a silence of kSilenceLimit (a busy page of the service's own
// answers well within it), or most checks over the last kJudgedOver
// answered late, which a page that spins and yields now and then for a
// moment does (each check waits for the next moment), however short the
// spins. A page that answered late once is checked closely for a while, so
// that the judgement rests on enough checks.

#include <chrono>
#include <cstddef>

#include "platform/api.h"

namespace tavoru::page_rules {

inline constexpr std::chrono::seconds kSilenceLimit{10};
// An answer later than this was held up by a script: a page's thread at
// work between its tasks answers within milliseconds.
inline constexpr std::chrono::milliseconds kSlowAnswer{1000};
inline constexpr std::chrono::seconds kJudgedOver{30};
// Checks, the one on its way counted, that the judgement of the window
// needs, and how far back the first of them must lie: a page busy for a
// while is not judged on a few checks in a row.
inline constexpr std::size_t kLeastChecksJudged = 3;
inline constexpr std::chrono::seconds kLeastSpanJudged{20};

platform::PageHangDecision judge_answers(const platform::PageAnswers& answers);

}  // namespace tavoru::page_rules
