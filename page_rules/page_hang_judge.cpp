/*
 * Judges a page process by its answers to checks: a long enough silence ends it outright,
 * otherwise the share of late answers among the recent ones decides.
 */
#include "page_rules/page_hang_judge.h"

#include <vector>

namespace tavoru::page_rules {

platform::PageHangDecision judge_answers(const platform::PageAnswers& answers) {
  if (answers.silent_for >= kSilenceLimit) return platform::PageHangDecision::EndProcess;
  std::vector<platform::PageAnswers::Answer> judged;
  for (const auto& answer : answers.answered) {
    if (answer.sent_ago <= kJudgedOver) judged.push_back(answer);
  }
  // The check on its way counts as answered now, as late as it is.
  if (answers.silent_for.count() > 0) judged.push_back({answers.silent_for, answers.silent_for});
  std::size_t late = 0;
  std::chrono::milliseconds span{0};
  for (const auto& answer : judged) {
    if (answer.took > kSlowAnswer) ++late;
    if (answer.sent_ago > span) span = answer.sent_ago;
  }
  // More than half must be late: 2 of 3 is enough (4 > 3), while 2 of 4 is not (4 > 4 fails) and
  // only brings closer watching.
  if (judged.size() >= kLeastChecksJudged && span >= kLeastSpanJudged && 2 * late > judged.size()) {
    return platform::PageHangDecision::EndProcess;
  }
  return late > 0 ? platform::PageHangDecision::WatchClosely : platform::PageHangDecision::Wait;
}

}  // namespace tavoru::page_rules
