// The rules a window's pages live under: where they may go, which dialogs
// they may show, what one gesture may launch.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "main_window/dialog_rules.h"
#include "main_window/external_launch.h"
#include "main_window/navigation_rules.h"
#include "main_window/page_memory.h"
#include "main_window/page_recovery.h"

namespace tavoru::main_window {
namespace {

using platform::DialogDecision;
using platform::DialogKind;
using platform::DialogRequest;
using platform::NavigationRequest;

constexpr std::uint64_t kClick = 7;

struct NavigationCase {
  std::string url;
  bool gesture;
  PageTarget target;
};

void expect_targets(std::span<const NavigationCase> cases, platform::NavigationScope scope) {
  for (const auto& c : cases) {
    NavigationRequest request;
    request.url = c.url;
    request.scope = scope;
    if (c.gesture) request.gesture = kClick;
    EXPECT_EQ(judge_navigation(request), c.target) << c.url << " gesture " << c.gesture;
  }
}

TEST(NavigationRules, OnlyServiceAndSignInPagesStayAndOnlyAUserSendsOthersOutside) {
  const NavigationCase cases[] = {
      {"https://tavoru.com.br/conta", false, PageTarget::Inside},
      {"https://tavoru.app/x?y#z", false, PageTarget::Inside},
      {"https://teste.tavoru.com.br/", true, PageTarget::Inside},
      {"https://accounts.google.com/o/oauth2", false, PageTarget::Inside},
      {"https://tavoru-prod.firebaseapp.com/__/auth", false, PageTarget::Inside},
      // Plain HTTP is never the service or a sign-in page.
      {"http://tavoru.com.br/", false, PageTarget::Nowhere},
      {"http://tavoru.com.br/", true, PageTarget::Outside},
      {"http://accounts.google.com/", true, PageTarget::Outside},
      {"https://tavoru.com.br:444/", false, PageTarget::Nowhere},
      {"https://tavoru.com.br.evil.example/", false, PageTarget::Nowhere},
      {"https://evil.example/", false, PageTarget::Nowhere},
      {"https://evil.example/", true, PageTarget::Outside},
      {"mailto:a@b.example", true, PageTarget::Outside},
      {"tel:+5511999999999", true, PageTarget::Outside},
      // Local files, scripts and handlers of other programs go nowhere, even from a click.
      {"file:///etc/passwd", true, PageTarget::Nowhere},
      {"file:///home/ana/solto.html", false, PageTarget::Nowhere},
      {"javascript:alert(1)", true, PageTarget::Nowhere},
      {"data:text/html,x", true, PageTarget::Nowhere},
      {"about:blank", false, PageTarget::Nowhere},
      {"smb://server/share", true, PageTarget::Nowhere},
      {"not a url", true, PageTarget::Nowhere},
  };
  expect_targets(cases, platform::NavigationScope::Page);
}

TEST(NavigationRules, AnyFrameMayShowWebDocumentsButNoFilesLocalContentOrOtherPrograms) {
  const NavigationCase cases[] = {
      {"https://evil.example/", false, PageTarget::Inside},
      {"http://evil.example/", false, PageTarget::Inside},
      {"about:blank", false, PageTarget::Inside},
      {"data:text/html,x", false, PageTarget::Inside},
      {"blob:https://evil.example/5c7f", false, PageTarget::Inside},
      {"file:///home/ana/solto.html", false, PageTarget::Nowhere},
      {"file:///home/ana/solto.html", true, PageTarget::Nowhere},
      {"mailto:a@b.example", false, PageTarget::Nowhere},
      {"mailto:a@b.example", true, PageTarget::Outside},
      {"smb://server/share", true, PageTarget::Nowhere},
  };
  expect_targets(cases, platform::NavigationScope::AnyFrame);
  NavigationRequest local;
  local.url = "tavoru://localhost/index.html";
  local.local_content = true;
  local.scope = platform::NavigationScope::AnyFrame;
  EXPECT_EQ(judge_navigation(local), PageTarget::Nowhere);
}

TEST(NavigationRules, LocalContentOnlyWhenTheProgramLoadsIt) {
  NavigationRequest request;
  request.url = "tavoru://localhost/index.html";
  request.local_content = true;
  request.gesture = kClick;
  EXPECT_EQ(judge_navigation(request), PageTarget::Nowhere);
  request.by_program = true;
  EXPECT_EQ(judge_navigation(request), PageTarget::Inside);
}

TEST(NavigationRules, NewWindowsOpenInsideOnlyForHttpsSignInPages) {
  EXPECT_EQ(judge_new_window({"https://accounts.google.com/", std::nullopt}), PageTarget::Inside);
  EXPECT_EQ(judge_new_window({"http://accounts.google.com/", kClick}), PageTarget::Outside);
  EXPECT_EQ(judge_new_window({"https://tavoru.com.br/conta", kClick}), PageTarget::Outside);
  EXPECT_EQ(judge_new_window({"https://evil.example/", std::nullopt}), PageTarget::Nowhere);
  EXPECT_EQ(judge_new_window({"file:///etc/passwd", kClick}), PageTarget::Nowhere);
}

TEST(DialogRules, OnlyTheServiceShowsDialogsInTheVisibleMainWindow) {
  struct Case {
    std::string label;
    DialogKind kind;
    std::string origin;
    bool visible;
    DialogDecision decision;
  } cases[] = {
      {"main", DialogKind::Alert, "https://tavoru.com.br", true, DialogDecision::Show},
      {"main", DialogKind::Confirm, "https://tavoru.app", true, DialogDecision::Show},
      {"main", DialogKind::Prompt, "https://teste.tavoru.com.br", true, DialogDecision::Show},
      {"main", DialogKind::Print, "https://tavoru.com.br", true, DialogDecision::Show},
      {"main", DialogKind::Alert, "https://tavoru.com.br", false, DialogDecision::Dismiss},
      {"main", DialogKind::Alert, "https://parceiro.example", true, DialogDecision::Dismiss},
      {"main", DialogKind::Print, "https://parceiro.example", true, DialogDecision::Dismiss},
      {"main", DialogKind::Alert, "null", true, DialogDecision::Dismiss},
      {"main", DialogKind::Alert, "", true, DialogDecision::Dismiss},
      {"main", DialogKind::Alert, "http://tavoru.com.br", true, DialogDecision::Dismiss},
      {"widgets", DialogKind::Alert, "https://tavoru.com.br", true, DialogDecision::Dismiss},
      {"widgets", DialogKind::Print, "https://tavoru.com.br", true, DialogDecision::Dismiss},
      {"popup-1", DialogKind::Alert, "https://accounts.google.com", true, DialogDecision::Dismiss},
  };
  for (const auto& c : cases) {
    DialogRequest request;
    request.kind = c.kind;
    request.frame_origin = c.origin;
    request.window_visible = c.visible;
    EXPECT_EQ(judge_dialog(c.label, request), c.decision) << c.label << " " << c.origin << " " << c.visible;
  }
}

TEST(DialogRules, ALeavePromptNeverHoldsUpTheProgramOrAHiddenWindow) {
  DialogRequest leave;
  leave.kind = DialogKind::LeavePage;
  leave.window_visible = true;
  EXPECT_EQ(judge_dialog("main", leave), DialogDecision::Show);
  leave.program_navigation = true;
  EXPECT_EQ(judge_dialog("main", leave), DialogDecision::Dismiss);
  leave.program_navigation = false;
  leave.window_visible = false;
  EXPECT_EQ(judge_dialog("main", leave), DialogDecision::Dismiss);
  leave.window_visible = true;
  EXPECT_EQ(judge_dialog("widgets", leave), DialogDecision::Dismiss);
}

TEST(LaunchLimit, OneLaunchPerGestureAndNoneWithout) {
  LaunchLimit limit;
  EXPECT_FALSE(limit.admit(std::nullopt));
  EXPECT_TRUE(limit.admit(1));
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(limit.admit(1));
  EXPECT_TRUE(limit.admit(2));
  EXPECT_FALSE(limit.admit(2));
  EXPECT_FALSE(limit.admit(std::nullopt));
}

TEST(MailAttachments, AreDroppedInEverySpelling) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"mailto:a@b.example?attach=/etc/passwd", "mailto:a@b.example"},
      {"mailto:a@b.example?subject=Oi&attach=x&body=ate", "mailto:a@b.example?subject=Oi&body=ate"},
      {"mailto:a@b.example?ATTACHMENT=x&Attach=y&subject=z", "mailto:a@b.example?subject=z"},
      {"mailto:a@b.example?%61ttach=x&att%41chment=y", "mailto:a@b.example"},
      {"MAILTO:a@b.example?attach=x#frag", "MAILTO:a@b.example#frag"},
      {"mailto:a@b.example?attachments=keep&attach", "mailto:a@b.example?attachments=keep"},
      {"mailto:a@b.example?subject=attach%3Dx", "mailto:a@b.example?subject=attach%3Dx"},
      {"mailto:a@b.example", "mailto:a@b.example"},
      {"https://x.example/?attach=1", "https://x.example/?attach=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_mail_attachments(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavoru::main_window

namespace tavoru::main_window {
namespace {

TEST(ReloadLimit, ThreeReloadsAMinuteAndThenAgainAfterAQuietMinute) {
  ReloadLimit limit;
  const auto start = ReloadLimit::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(limit.admit(start));
  EXPECT_TRUE(limit.admit(start + std::chrono::seconds(10)));
  EXPECT_TRUE(limit.admit(start + std::chrono::seconds(20)));
  EXPECT_FALSE(limit.admit(start + std::chrono::seconds(30)));
  EXPECT_FALSE(limit.admit(start + std::chrono::seconds(59)));
  EXPECT_TRUE(limit.admit(start + std::chrono::seconds(61)));
}

TEST(SilenceRule, APageIsEndedOnlyAfterTenSilentSeconds) {
  using std::chrono::milliseconds;
  const struct {
    milliseconds silent_for;
    platform::PageHangDecision expected;
  } cases[] = {
      {milliseconds(0), platform::PageHangDecision::Wait},
      {milliseconds(2000), platform::PageHangDecision::Wait},
      {milliseconds(9999), platform::PageHangDecision::Wait},
      {milliseconds(10000), platform::PageHangDecision::EndProcess},
      {milliseconds(600000), platform::PageHangDecision::EndProcess},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_silence(c.silent_for), c.expected) << c.silent_for.count();
}

TEST(PageMemoryLimits, OneGibibyteUnlessALowerSaneLimitIsAsked) {
  const struct {
    std::optional<std::string_view> asked;
    std::uint32_t limit_mib;
  } cases[] = {
      {std::nullopt, 1024}, {"256", 256},   {"128", 128},  {"1024", 1024}, {"127", 1024}, {"4096", 1024},
      {"0", 1024},          {"", 1024},     {"-5", 1024},  {"256MB", 1024}, {" 256", 1024}, {"99999999999", 1024},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_memory_limits(c.asked).limit_mib, c.limit_mib) << (c.asked ? *c.asked : "(unset)");
  }
  // The engine takes the marks only in this order; a process is ended above the limit itself.
  const auto limits = page_memory_limits(std::nullopt);
  EXPECT_LT(0.0, limits.free_caches_at);
  EXPECT_LT(limits.free_caches_at, limits.free_all_at);
  EXPECT_LT(limits.free_all_at, 1.0);
  EXPECT_GT(limits.end_at, 1.0);
  EXPECT_GT(limits.check_every.count(), 0);
}

}  // namespace
}  // namespace tavoru::main_window
