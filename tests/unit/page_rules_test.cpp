// The rules a window's pages live under: where they may go, which dialogs
// they may show, what one gesture may launch.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "page_rules/dialog_rules.h"
#include "page_rules/external_launch.h"
#include "page_rules/hosting_domains.h"
#include "page_rules/navigation_rules.h"
#include "page_rules/page_hang_judge.h"
#include "page_rules/page_memory.h"
#include "page_rules/page_recovery.h"
#include "page_rules/unprompted_launches.h"

namespace tavoru::page_rules {
namespace {

using platform::DialogDecision;
using platform::DialogKind;
using platform::DialogRequest;
using platform::NavigationRequest;

// The navigation and new-window rules below are only asked with a gesture or without one, so one
// value serves for all their cases. The number itself matters to GestureLimit, which tells one
// gesture from the next by it.
constexpr std::uint64_t kClick = 7;

// A row for the rules that look at the address and the gesture alone. It has no place for a
// referrer, a shown page or a first address, so these requests name nobody as their sender.
struct NavigationCase {
  std::string url;
  bool gesture;
  PageTarget target;
};

// Judges each row without any errands. The request is built anew inside the loop, so a gesture set
// for one row cannot carry over into the next, where it would turn a Nowhere into an Outside.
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
      // A sign-in page nobody can be shown to have sent the window to.
      {"https://accounts.google.com/o/oauth2", false, PageTarget::Nowhere},
      {"https://tavoru-prod.firebaseapp.com/__/auth", true, PageTarget::Outside},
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
      {"about:blank", true, PageTarget::Nowhere},
      {"about:srcdoc", false, PageTarget::Nowhere},
      {"blob:https://tavoru.com.br/5c7f", true, PageTarget::Nowhere},
      {"smb://server/share", true, PageTarget::Nowhere},
      {"not a url", true, PageTarget::Nowhere},
  };
  expect_targets(cases, platform::NavigationScope::Page);
}

// In this scope the asking frame may be one inside the page, so foreign web documents, blank pages
// and data: or blob: content are Inside where the Page scope says Nowhere. What would start
// another program still needs a gesture: mailto: is Nowhere without one and Outside with one.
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
  // The wider frame scope does not extend to the program's own content: without by_program it is
  // refused here just as it is for the page.
  local.local_content = true;
  local.scope = platform::NavigationScope::AnyFrame;
  EXPECT_EQ(judge_navigation(local), PageTarget::Nowhere);
}

// The same request is judged twice with only by_program changed. The gesture is present both
// times, which shows that a click does not stand in for the program's own load.
TEST(NavigationRules, LocalContentOnlyWhenTheProgramLoadsIt) {
  NavigationRequest request;
  request.url = "tavoru://localhost/index.html";
  request.local_content = true;
  request.gesture = kClick;
  EXPECT_EQ(judge_navigation(request), PageTarget::Nowhere);
  request.by_program = true;
  EXPECT_EQ(judge_navigation(request), PageTarget::Inside);
}

TEST(NavigationRules, NoPageTheProgramDidNotLoadIsABlankScriptOrLocalDocumentWhoeverSendsIt) {
  const std::string schemes[] = {"about:blank", "about:srcdoc", "data:text/html,<h1>x</h1>",
                                 "blob:https://tavoru.com.br/5c7f", "javascript:alert(1)", "file:///etc/hostname"};
  const std::string senders[] = {"", "https://tavoru.com.br/conta", "https://golpe.firebaseapp.com/quadro"};
  const std::string shown[] = {"", "https://tavoru.com.br/conta", "https://accounts.google.com/signin"};
  // Crosses the addresses with the senders, the shown pages and the gesture: 6 x 3 x 3 x 2 gives
  // 108 requests, all refused. Naming the service as sender, or having its page on show, must not
  // help such a document in.
  for (const auto& url : schemes) {
    for (const auto& referrer : senders) {
      for (const auto& page : shown) {
        for (const bool gesture : {false, true}) {
          NavigationRequest request;
          request.url = url;
          request.referrer = referrer;
          request.shown_page = page;
          if (gesture) request.gesture = kClick;
          EXPECT_EQ(judge_navigation(request), PageTarget::Nowhere) << url << " from " << referrer << " over " << page;
        }
      }
    }
    // The program's own load of such a document (its offline page) stays.
    NavigationRequest program;
    // Referrer, shown page and gesture stay empty, so by_program alone is what turns the answer to
    // Inside.
    program.url = url;
    program.by_program = true;
    EXPECT_EQ(judge_navigation(program), PageTarget::Inside) << url;
  }
}

// A window the service sent to a card issuer's bank, to its company's
// identity provider, and to its own sign-in hand-back on a hosting domain
// (from where the identity provider took over).
ServiceErrands errands_of_a_day_at_work() {
  ServiceErrands errands;
  // The order matters. The sign-in page in the last row is sent by the hosting domain's hand-back
  // page, which counts as a sender only because the row before it was noted as sent there by the
  // service. With those two swapped, the check in the loop would meet a sender not yet on the
  // errand.
  const struct {
    std::string url, referrer, shown, first;
  } sent[] = {
      {"https://acs.banco.example/3ds", "https://tavoru.com.br/", "https://tavoru.com.br/pagamento",
       "https://acs.banco.example/3ds"},
      {"https://sso.empresa.example/entrar", "https://tavoru.com.br/", "https://tavoru.com.br/",
       "https://sso.empresa.example/sso"},
      {"https://tavoru-prod.firebaseapp.com/__/auth/handler", "https://tavoru.com.br/", "https://tavoru.com.br/",
       "https://tavoru-prod.firebaseapp.com/__/auth/handler"},
      {"https://accounts.google.com/signin", "https://tavoru-prod.firebaseapp.com/",
       "https://tavoru-prod.firebaseapp.com/__/auth/handler", "https://accounts.google.com/signin"},
  };
  // Each request is judged before it is noted, so a step has to be allowed by the errands gathered
  // so far and cannot vouch for itself.
  for (const auto& page : sent) {
    NavigationRequest request;
    request.url = page.url;
    request.referrer = page.referrer;
    request.shown_page = page.shown;
    request.first_url = page.first;
    EXPECT_EQ(judge_navigation(request, errands), PageTarget::Inside) << page.url;
    errands.note(request);
  }
  return errands;
}

// The rows are judged against one unchanging set of errands, so their order does not matter. A
// sender gets the window to a foreign https page without a click either as the service's own
// document or as the page now shown on the service's errand. The referrer has to fit the shown
// page: the bank as referrer over the bank's page is Inside, while the sign-in origin as referrer
// over the service's page is Nowhere. Hosting domains need more, as an origin there must have been
// sent to by the service itself.
TEST(NavigationRules, TheServicesErrandGoesWhereverHttpsTakesItButNoStrangerOnAHostingDomainGetsIn) {
  const ServiceErrands errands = errands_of_a_day_at_work();
  const std::string service = "https://tavoru.com.br/conta";
  const std::string bank = "https://acs.banco.example/3ds";
  const std::string idp = "https://sso.empresa.example/entrar";
  const std::string google = "https://accounts.google.com/signin";
  const std::string own_hand_back = "https://tavoru-prod.firebaseapp.com/__/auth/handler";
  // Shares firebaseapp.com with the service's own hand-back page but is a different origin. Rules
  // that compared only the parent domain would let it in as though it were the service's.
  const std::string stranger = "https://golpe.firebaseapp.com/sessao";
  // The who text only labels a failure. The verdict comes from the four addresses and the gesture,
  // where an empty address means that the backend did not tell it.
  struct Case {
    const char* who;
    std::string url, referrer, shown, first;
    bool gesture;
    PageTarget target;
  } cases[] = {
      // The service's own document, with its address or only its origin.
      {"service", "https://loja.parceiro.example/", service, service, "", false, PageTarget::Inside},
      {"service", "https://sso.outra.example/sso", "https://tavoru.app/", service, "", false, PageTarget::Inside},
      {"service", "https://pagina.example/", "https://teste.tavoru.com.br/", service, "", true, PageTarget::Inside},
      {"service, in a pop-up's first page", google, service, "", "", false, PageTarget::Inside},
      {"service, to a hosting origin itself", "https://outra.web.app/__/auth", service, service,
       "https://outra.web.app/__/auth", false, PageTarget::Inside},
      {"service, redirected on to a hosting domain", stranger, service, service, "https://parceiro.example/ir", false,
       PageTarget::Nowhere},
      // A backend that does not tell where the navigation began: taken as begun there.
      {"service, to a hosting domain, first address untold", "https://outra.web.app/", service, service, "", false,
       PageTarget::Inside},
      {"service, over plain HTTP", "http://acs.banco.example/3ds", service, service, "", false, PageTarget::Nowhere},
      {"service, over plain HTTP, clicked", "http://acs.banco.example/3ds", service, service, "", true,
       PageTarget::Outside},
      // The page shown now, on the service's errand: forms, redirects, hand-overs, the way back.
      {"bank", "https://tavoru.com.br/pagamento/retorno", bank, bank, "", false, PageTarget::Inside},
      {"bank", "https://acs2.processadora.example/desafio", "https://acs.banco.example/", bank, "", false,
       PageTarget::Inside},
      {"identity provider", google, idp, idp, "", false, PageTarget::Inside},
      {"identity provider", own_hand_back, google, google, "", false, PageTarget::Inside},
      {"identity provider", stranger, google, google, "", false, PageTarget::Nowhere},
      {"identity provider, clicked", stranger, google, google, "", true, PageTarget::Outside},
      {"service's own hand-back", "https://accounts.google.com/o/oauth2", own_hand_back, own_hand_back, "", false,
       PageTarget::Inside},
      {"bank", "http://acs.banco.example/fim", bank, bank, "", false, PageTarget::Nowhere},
      {"bank", "about:blank", bank, bank, "", false, PageTarget::Nowhere},
      {"bank", "data:text/html,x", bank, bank, "", false, PageTarget::Nowhere},
      {"bank", "file:///etc/passwd", bank, bank, "", true, PageTarget::Nowhere},
      // Frames of other origins, pop-ups moving their opener, pages nobody sent.
      {"foreign frame in the service's page", bank, "https://parceiro.example/", service, "", false,
       PageTarget::Nowhere},
      {"foreign frame in the service's page, clicked", bank, "https://parceiro.example/", service, "", true,
       PageTarget::Outside},
      {"frame of a pop-up host in the service's page", stranger, "https://golpe.firebaseapp.com/quadro", service, "",
       false, PageTarget::Nowhere},
      {"frame of the service's hand-back origin in the service's page", own_hand_back,
       "https://tavoru-prod.firebaseapp.com/", service, "", false, PageTarget::Nowhere},
      {"foreign frame in the bank's page", "https://golpe.example/", "https://anuncio.example/", bank, "", false,
       PageTarget::Nowhere},
      {"sign-in pop-up moving its opener", stranger, google, service, "", false, PageTarget::Nowhere},
      {"pop-up whose first page another asked for", google, idp, "", "", false, PageTarget::Nowhere},
      {"page nobody sent the window to", "https://golpe.example/", "https://parceiro.example/",
       "https://parceiro.example/", "", false, PageTarget::Nowhere},
      {"nobody named", bank, "", service, "", false, PageTarget::Nowhere},
      {"nobody named, clicked", bank, "", service, "", true, PageTarget::Outside},
      {"look-alike of the service", bank, "https://tavoru.com.br.evil.example/", service, "", false,
       PageTarget::Nowhere},
      {"the service over plain HTTP", bank, "http://tavoru.com.br/", service, "", false, PageTarget::Nowhere},
      {"the local content", bank, "tavoru://localhost/index.html", "tavoru://localhost/index.html", "", false,
       PageTarget::Nowhere},
      // The service's pages need no one's word.
      {"stranger", "https://tavoru.com.br/", "https://golpe.firebaseapp.com/", google, "", false, PageTarget::Inside},
  };
  for (const auto& c : cases) {
    NavigationRequest request;
    request.url = c.url;
    request.referrer = c.referrer;
    request.shown_page = c.shown;
    request.first_url = c.first;
    if (c.gesture) request.gesture = kClick;
    EXPECT_EQ(judge_navigation(request, errands), c.target) << c.who << ": " << c.url << " over " << c.shown;
    // Before the answer, any frame may still go to a web document: the page is asked again.
    request.scope = platform::NavigationScope::AnyFrame;
    if (c.url.starts_with("http")) {
      EXPECT_EQ(judge_navigation(request, errands), PageTarget::Inside) << c.url;
    }
  }
}

TEST(NavigationRules, AnErrandIsOnlyWhatTheServiceStarted) {
  // A window that never left the service knows of no errand: what a sign-in
  // page or the bank would do is refused there.
  const ServiceErrands none;
  NavigationRequest request;
  request.url = "https://accounts.google.com/challenge";
  request.referrer = "https://accounts.google.com/signin";
  request.shown_page = "https://accounts.google.com/signin";
  // Referrer and shown page agree, as they do for the sign-in page in the table above. What is
  // lacking is the errand itself, and without it the sign-in page is a stranger like the rest.
  EXPECT_EQ(judge_navigation(request, none), PageTarget::Nowhere);

  // What is refused, or never the window's page, starts none; the service's
  // pages, the program's loads and redirects the service did not start neither.
  ServiceErrands errands;
  // A copy of the sign-in request, so the shown page stays accounts.google.com while the referrer
  // is a partner nobody sent the window to.
  NavigationRequest refused = request;
  refused.url = "https://golpe.example/";
  refused.referrer = "https://parceiro.example/";
  // note() is handed the bare request and not a verdict, so it has to work out for itself that
  // this one starts no errand. Callers need not filter what they pass in.
  errands.note(refused);
  NavigationRequest frame = request;
  frame.url = "https://quadro.example/";
  frame.referrer = "https://tavoru.com.br/";
  // The referrer is the service, which would start an errand for the window's page. The frame
  // scope is the reason it does not.
  frame.scope = platform::NavigationScope::AnyFrame;
  errands.note(frame);
  NavigationRequest program;
  program.url = "https://outro.example/";
  program.by_program = true;
  errands.note(program);
  // Origins are asked for as scheme and host without a path or a closing slash, unlike the full
  // addresses that went into note().
  for (const char* origin : {"https://golpe.example", "https://quadro.example", "https://outro.example"}) {
    EXPECT_FALSE(errands.on_errand(origin)) << origin;
  }

  // A hosting origin reached by redirect goes on the errand but is no origin
  // the service sent the window to.
  NavigationRequest redirected;
  redirected.url = "https://pagina.web.app/";
  redirected.referrer = "https://tavoru.com.br/";
  redirected.first_url = "https://encurtador.example/x";
  errands.note(redirected);
  EXPECT_FALSE(errands.sent_by_service("https://pagina.web.app"));
  NavigationRequest sent = redirected;
  // Only the first address changes from the request above. Now that it lies on the hosting origin
  // itself, the same referrer and address count as the service sending the window there.
  sent.first_url = sent.url;
  errands.note(sent);
  EXPECT_TRUE(errands.on_errand("https://pagina.web.app"));
  EXPECT_TRUE(errands.sent_by_service("https://pagina.web.app"));
  // Sent to a hosting origin that hands the window on at once: the service
  // still sent it there, and the way back through it is open.
  NavigationRequest handed_on;
  handed_on.url = "https://accounts.google.com/signin";
  handed_on.referrer = "https://tavoru.com.br/";
  // The address the navigation began at is credited as well as the one it ended at. Here the
  // window arrives at accounts.google.com, yet tavoru-prod.firebaseapp.com becomes an origin the
  // service sent it to, which the later way back through the hand-back page depends on.
  handed_on.first_url = "https://tavoru-prod.firebaseapp.com/__/auth/handler";
  errands.note(handed_on);
  EXPECT_TRUE(errands.sent_by_service("https://tavoru-prod.firebaseapp.com"));
  // Not when someone else sent it there.
  NavigationRequest by_frame = handed_on;
  // The sender is now a partner instead of the service, so the hosting origin named as first
  // address gains nothing from having been passed through.
  by_frame.referrer = "https://parceiro.example/";
  by_frame.first_url = "https://golpe.firebaseapp.com/ir";
  errands.note(by_frame);
  EXPECT_FALSE(errands.sent_by_service("https://golpe.firebaseapp.com"));
}

// Moves through the history are held to a stricter rule than ordinary loads. Being on the
// service's errand is not enough, so the bank is refused even for a service page it could have
// loaded directly. A gesture does not help either: the partner's clicked move is Nowhere and not
// Outside, even though the address is the service's own.
TEST(NavigationRules, OnlyTheServiceMovesTheWindowThroughItsHistory) {
  const ServiceErrands errands = errands_of_a_day_at_work();
  struct Case {
    std::string url, asker;
    bool gesture;
    PageTarget target;
  } cases[] = {
      {"https://tavoru.com.br/conta", "https://tavoru.com.br", false, PageTarget::Inside},
      {"https://acs.banco.example/3ds", "https://tavoru.app", false, PageTarget::Inside},
      {"https://tavoru.com.br/conta", "https://parceiro.example", false, PageTarget::Nowhere},
      {"https://tavoru.com.br/conta", "https://parceiro.example", true, PageTarget::Nowhere},
      // The bank's own page, on the service's errand, is no service document.
      {"https://tavoru.com.br/pagamento", "https://acs.banco.example", false, PageTarget::Nowhere},
      // Nobody the backend can vouch for, even after a click in the window.
      {"https://tavoru.com.br/conta", "", false, PageTarget::Nowhere},
      {"https://tavoru.com.br/conta", "", true, PageTarget::Nowhere},
      {"https://tavoru.com.br/conta", "http://tavoru.com.br", false, PageTarget::Nowhere},
  };
  for (const auto& c : cases) {
    NavigationRequest request;
    request.url = c.url;
    request.history_move = true;
    // For a history move this carries the origin of whoever asked for it, without a path. Empty
    // means that the backend cannot name the asker, and that is refused.
    request.referrer = c.asker;
    request.shown_page = "https://tavoru.com.br/parceiros";
    if (c.gesture) request.gesture = kClick;
    EXPECT_EQ(judge_navigation(request, errands), c.target) << c.url << " asked by " << c.asker;
  }
  // The program's own moves (a page put back) stay.
  NavigationRequest program;
  // No referrer is set, which would be refused for a page's own move. by_program is judged ahead
  // of that.
  program.url = "https://tavoru.com.br/";
  program.history_move = true;
  program.by_program = true;
  EXPECT_EQ(judge_navigation(program, errands), PageTarget::Inside);
}

// A host counts when it is a privately listed suffix or lies under one at whatever depth:
// firebaseapp.com itself, x.web.app and a.b.github.io all do. Ordinary registry suffixes do not,
// so banco.com.br is no hosting domain although com.br is a public suffix. Addresses, single
// labels and the empty host answer false.
TEST(HostingDomains, AreThePublicSuffixListsPrivateSection) {
  const struct {
    std::string_view host;
    bool hosting;
  } cases[] = {
      {"golpe.firebaseapp.com", true}, {"tavoru-prod.firebaseapp.com", true}, {"firebaseapp.com", true},
      {"a.b.github.io", true},         {"x.web.app", true},                  {"accounts.google.com", false},
      {"google.com", false},           {"tavoru.com.br", false},              {"banco.com.br", false},
      {"acs.banco.example", false},    {"127.0.0.1", false},                  {"localhost", false},
      {"com", false},                  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(on_hosting_domain(c.host), c.hosting) << c.host;
}

TEST(NavigationRules, NewWindowsOpenInsideOnlyForHttpsSignInPagesTheServiceOpens) {
  const std::string service = "https://tavoru.com.br/conta";
  struct Case {
    std::string url, opener;
    bool gesture;
    PageTarget target;
  } cases[] = {
      {"https://accounts.google.com/", service, false, PageTarget::Inside},
      {"https://accounts.google.com/", "https://tavoru.app/", true, PageTarget::Inside},
      // A frame of a pop-up host, a sign-in pop-up, or nobody named: only a click sends it out.
      {"https://golpe.firebaseapp.com/", "https://golpe.firebaseapp.com/quadro", true, PageTarget::Outside},
      {"https://golpe.firebaseapp.com/", "https://golpe.firebaseapp.com/quadro", false, PageTarget::Nowhere},
      {"https://accounts.google.com/", "https://accounts.google.com/signin", false, PageTarget::Nowhere},
      {"https://accounts.google.com/", "", true, PageTarget::Outside},
      {"https://evil.example/", "https://parceiro.example/", false, PageTarget::Nowhere},
      {"mailto:a@b.example", "https://parceiro.example/", false, PageTarget::Nowhere},
      // The service's own document sends the rest out, with a click or without.
      {"http://accounts.google.com/", service, true, PageTarget::Outside},
      {"https://tavoru.com.br/conta", service, true, PageTarget::Outside},
      {"https://evil.example/", service, false, PageTarget::Outside},
      {"mailto:a@b.example", "https://tavoru.com.br/", false, PageTarget::Outside},
      {"https://evil.example/", "http://tavoru.com.br/", false, PageTarget::Nowhere},
      {"file:///etc/passwd", service, true, PageTarget::Nowhere},
      {"about:blank", service, false, PageTarget::Nowhere},
  };
  for (const auto& c : cases) {
    // Left empty when the row has no click. It is declared inside the loop so that the previous
    // row's gesture is gone.
    platform::UserGesture gesture;
    if (c.gesture) gesture = kClick;
    EXPECT_EQ(judge_new_window({c.url, gesture, c.opener}), c.target) << c.url << " from " << c.opener;
  }
}

// Refused requests count as activity here, which is what keeps a page that goes on asking shut
// out. The times are passed in, so minutes go by without waiting.
TEST(UnpromptedLaunchLimit, ThreeAMinuteAndNoneWhileAPageKeepsAsking) {
  UnpromptedLaunchLimit limit;
  // An hour past the clock's zero, so that looking back a minute from the first launch stays above
  // zero.
  const auto start = UnpromptedLaunchLimit::Clock::time_point{} + std::chrono::hours(1);
  using std::chrono::seconds;
  EXPECT_TRUE(limit.admit(start));
  EXPECT_TRUE(limit.admit(start + seconds(20)));
  EXPECT_TRUE(limit.admit(start + seconds(40)));
  // Launches at 0, 20 and 40 s fill the minute. The refused requests that follow come at 75, 105
  // and so on up to 225 s. By 105 s the three launches are all more than a minute old, so it is
  // the refused requests themselves that hold the limit shut.
  EXPECT_FALSE(limit.admit(start + seconds(45)));
  // Still asking every half minute: still none, long after the first three.
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(limit.admit(start + seconds(45 + 30 * i)));
  // A quiet minute, and it starts over.
  EXPECT_TRUE(limit.admit(start + seconds(225 + 60)));
  // The last refused request came at 45 + 30 x 6 = 225 s, so 285 s is exactly one quiet minute
  // later. A second launch one second after that passes too, which shows that the pause frees more
  // than a single place.
  EXPECT_TRUE(limit.admit(start + seconds(225 + 61)));
}

// Three things have to hold together: the label is main, the frame's origin is the service over
// https, and the window is visible. Most refused rows break just one of them. The origin "null" is
// what browsers report for an opaque origin, such as a sandboxed frame, and it is dismissed like
// an empty one. Printing is held to the same conditions as the script dialogs.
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

// The request never sets frame_origin and is still shown, so a leave prompt does not need the
// service's origin as an alert does. The window and the source of the navigation decide instead,
// and each is changed alone.
TEST(DialogRules, ALeavePromptNeverHoldsUpTheProgramOrAHiddenWindow) {
  DialogRequest leave;
  leave.kind = DialogKind::LeavePage;
  leave.window_visible = true;
  EXPECT_EQ(judge_dialog("main", leave), DialogDecision::Show);
  leave.program_navigation = true;
  EXPECT_EQ(judge_dialog("main", leave), DialogDecision::Dismiss);
  // Put back before the window is hidden, so that the next Dismiss can only come from visibility.
  leave.program_navigation = false;
  leave.window_visible = false;
  EXPECT_EQ(judge_dialog("main", leave), DialogDecision::Dismiss);
  leave.window_visible = true;
  EXPECT_EQ(judge_dialog("widgets", leave), DialogDecision::Dismiss);
}

// A gesture is spent by its first launch: number 1 passes once and is then refused 20 times, and
// number 2 opens one more. A missing gesture is refused both before and after real ones, so it
// cannot borrow from an earlier click.
TEST(GestureLimit, OneLaunchPerGestureAndNoneWithout) {
  GestureLimit limit;
  EXPECT_FALSE(limit.admit(std::nullopt));
  EXPECT_TRUE(limit.admit(1));
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(limit.admit(1));
  EXPECT_TRUE(limit.admit(2));
  EXPECT_FALSE(limit.admit(2));
  EXPECT_FALSE(limit.admit(std::nullopt));
}

// Adds the second bound, on launches per minute. Each call uses a new gesture number, so a refusal
// here can come only from the rate and not from a spent gesture.
TEST(GestureLimit, HoldsAPageThatLaunchesAtEveryClickToAFewAMinute) {
  GestureLimit limit;
  const auto start = GestureLimit::Clock::time_point{} + std::chrono::hours(1);
  std::uint64_t gesture = 100;
  // Fills the allowance with one launch per second from second 0, so the launches also leave the
  // minute one at a time.
  for (std::size_t i = 0; i < GestureLimit::kPerMinute; ++i) {
    EXPECT_TRUE(limit.admit(++gesture, start + std::chrono::seconds(i))) << i;
  }
  EXPECT_FALSE(limit.admit(++gesture, start + std::chrono::seconds(30)));
  // A minute after the first, there is room for one more.
  EXPECT_TRUE(limit.admit(++gesture, start + std::chrono::seconds(60)));
  // Only the launch of second 0 has aged out at 60 s, and the call just above took its place. The
  // one from second 1 is 59 s old and still counts. The refusal at 30 s took up no room, unlike in
  // UnpromptedLaunchLimit.
  EXPECT_FALSE(limit.admit(++gesture, start + std::chrono::seconds(60)));
}

// Only the query of a mailto: address is touched. Names are compared whole and after
// percent-decoding, so att%41chment goes while attachments stays, and a value such as attach%3Dx
// is not taken for a name. Parameters that stay keep their spelling and order, and the question
// mark goes with the last one removed. A capital letter is enough to drop a name: Subject=Oi goes,
// while %73ubject=Oi, which decodes to lower case, is kept as written.
TEST(MailAttachments, AreDroppedInEverySpelling) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"mailto:a@b.example?attach=/etc/passwd", "mailto:a@b.example"},
      {"mailto:a@b.example?subject=Oi&attach=x&body=ate", "mailto:a@b.example?subject=Oi&body=ate"},
      {"mailto:a@b.example?ATTACHMENT=x&Attach=y&subject=z", "mailto:a@b.example?subject=z"},
      // Names a mail program may read as "attachment" by its own rules:
      // cut at a NUL, trimmed, folded to lower case.
      {"mailto:a@b.example?attachment%00=/etc/passwd&body=x", "mailto:a@b.example?body=x"},
      {"mailto:a@b.example?attach%00x=/etc/passwd", "mailto:a@b.example"},
      {"mailto:a@b.example?%20attach=x&attach%09=y&subject=z", "mailto:a@b.example?subject=z"},
      {"mailto:a@b.example?Subject=Oi&body=x", "mailto:a@b.example?body=x"},
      {"mailto:a@b.example?%73ubject=Oi", "mailto:a@b.example?%73ubject=Oi"},
      {"mailto:a@b.example?%61ttach=x&att%41chment=y", "mailto:a@b.example"},
      {"MAILTO:a@b.example?attach=x#frag", "MAILTO:a@b.example#frag"},
      {"mailto:a@b.example?attachments=keep&attach", "mailto:a@b.example?attachments=keep"},
      {"mailto:a@b.example?subject=attach%3Dx", "mailto:a@b.example?subject=attach%3Dx"},
      {"mailto:a@b.example", "mailto:a@b.example"},
      {"https://x.example/?attach=1", "https://x.example/?attach=1"},
  };
  // The result is compared as a full string, so a stray & or ? left behind by a removed parameter
  // fails the row as surely as a kept attachment.
  for (const auto& c : cases) EXPECT_EQ(without_mail_attachments(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tavoru::page_rules

namespace tavoru::page_rules {
namespace {

// Counts only the reloads it admitted. Those at 0, 10 and 20 s fill the minute, so 30 and 59 s are
// refused. At 61 s the first is more than a minute old and leaves room, although the refusal at 59
// s was just 2 s before. UnpromptedLaunchLimit would still refuse in that place.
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

// Two separate grounds end a page. One is a single probe unanswered for 10000 ms, where 9999 ms is
// only watched. The other is a run of late answers within about the last half minute: at least
// three counted, more than half of them late, and the oldest far enough back. A page that yields
// now and then escapes the first ground but not the second.
TEST(HangRule, APageIsEndedAfterTenSilentSecondsOrMostlyLateAnswersOverHalfAMinute) {
  using std::chrono::milliseconds;
  using Decision = platform::PageHangDecision;
  using Answer = platform::PageAnswers::Answer;
  // Answers of a page that spins 9 s and yields for a moment: each probe
  // waits for the next moment, and the next goes out 2 s after.
  const std::vector<Answer> spinning = {{milliseconds(29000), milliseconds(7000)},
                                        {milliseconds(20000), milliseconds(7100)},
                                        {milliseconds(10900), milliseconds(7000)}};
  // In an answer the first number is how long ago it came and the second how long the page took.
  // Late means more than 1000 ms: in the last row 1001, 1001 and 1000 make two late out of three,
  // which ends the process. Two out of four is only watched. The oldest being 20 s back suffices
  // in one row where 19 s does not in another, and an answer from 31 s ago no longer counts.
  const struct {
    const char* page;
    // Zero when no probe is waiting. A waiting probe can count as a late answer itself: at 1500 ms
    // it joins spinning[1] and spinning[2] to make the three needed, while with spinning[2] alone
    // it makes two and the page is only watched.
    milliseconds silent_for;
    std::vector<Answer> answered;
    Decision expected;
  } cases[] = {
      {"at rest", milliseconds(0), {}, Decision::Wait},
      {"a probe on its way a moment", milliseconds(800), {}, Decision::Wait},
      {"a probe late on its way: watched", milliseconds(2000), {}, Decision::WatchClosely},
      {"silent just under the limit", milliseconds(9999), {}, Decision::WatchClosely},
      {"silent for the limit", milliseconds(10000), {}, Decision::EndProcess},
      {"silent for ten minutes", milliseconds(600000), {}, Decision::EndProcess},
      {"answered quickly", milliseconds(0), {{milliseconds(8000), milliseconds(5)}}, Decision::Wait},
      {"answered late once: watched", milliseconds(0), {{milliseconds(3000), milliseconds(5000)}},
       Decision::WatchClosely},
      {"a late answer half a minute ago: no longer watched", milliseconds(0),
       {{milliseconds(31000), milliseconds(5000)}}, Decision::Wait},
      {"spins and yields: late for half a minute", milliseconds(0), spinning, Decision::EndProcess},
      {"spins and yields, the probe on its way counted", milliseconds(1500), {spinning[1], spinning[2]},
       Decision::EndProcess},
      {"two late answers are too few", milliseconds(1500), {spinning[2]}, Decision::WatchClosely},
      {"late answers, the first only 19 s ago", milliseconds(0),
       {{milliseconds(19000), milliseconds(7000)}, {milliseconds(10000), milliseconds(7000)},
        {milliseconds(2500), milliseconds(2000)}},
       Decision::WatchClosely},
      {"busy for a few seconds, then answering", milliseconds(0),
       {{milliseconds(25000), milliseconds(5000)}, {milliseconds(18000), milliseconds(4)},
        {milliseconds(16000), milliseconds(3)}, {milliseconds(14000), milliseconds(5)}},
       Decision::WatchClosely},
      {"half of the answers late: not most", milliseconds(0),
       {{milliseconds(28000), milliseconds(3000)}, {milliseconds(20000), milliseconds(4)},
        {milliseconds(12000), milliseconds(3000)}, {milliseconds(6000), milliseconds(5)}},
       Decision::WatchClosely},
      {"answers of a minute ago are not judged", milliseconds(0),
       {{milliseconds(59000), milliseconds(7000)}, {milliseconds(50000), milliseconds(7000)},
        {milliseconds(41000), milliseconds(7000)}, {milliseconds(10000), milliseconds(3)}},
       Decision::Wait},
      {"just over a second is late", milliseconds(0),
       {{milliseconds(25000), milliseconds(1001)}, {milliseconds(15000), milliseconds(1001)},
        {milliseconds(5000), milliseconds(1000)}},
       Decision::EndProcess},
  };
  for (const auto& c : cases) {
    // The rule keeps no state between calls. Its verdict rests on this one snapshot, so the rows
    // are independent of each other.
    EXPECT_EQ(judge_answers({.silent_for = c.silent_for, .answered = c.answered}), c.expected) << c.page;
  }
}

// A request is taken only as a plain number of MiB from 128 to 1024. Anything else falls back to
// 1024 and is not moved to the nearest bound: 127 gives 1024 and not 128. Signs, units, leading
// spaces and a number too large for 32 bits are treated the same way, so a mistyped setting cannot
// lower or lift the limit.
TEST(PageMemoryLimits, OneGibibyteUnlessALowerSaneLimitIsAsked) {
  const struct {
    std::optional<std::string_view> asked;
    std::uint32_t limit_mib;
  } cases[] = {
      {std::nullopt, 1024}, {"256", 256},   {"128", 128},  {"1024", 1024}, {"127", 1024}, {"4096", 1024},
      {"0", 1024},          {"", 1024},     {"-5", 1024},  {"256MB", 1024}, {" 256", 1024}, {"99999999999", 1024},
  };
  for (const auto& c : cases) {
    // The unset case is printed by a name of its own, because reading an empty optional for the
    // message would be undefined.
    EXPECT_EQ(page_memory_limits(c.asked).limit_mib, c.limit_mib) << (c.asked ? *c.asked : "(unset)");
  }
  // The engine takes the marks only in this order; a process is ended above the limit itself.
  const auto limits = page_memory_limits(std::nullopt);
  // The marks are fractions of limit_mib, so 1.0 stands for 1024 MiB here. Caches have to be freed
  // before everything is, and both before the limit is reached, which leaves relief a chance
  // before end_at ends the process.
  EXPECT_LT(0.0, limits.free_caches_at);
  EXPECT_LT(limits.free_caches_at, limits.free_all_at);
  EXPECT_LT(limits.free_all_at, 1.0);
  EXPECT_GT(limits.end_at, 1.0);
  // A period of zero would leave no pause between checks. Relief may come less often than the
  // checks but not more often, since a shorter interval could not be kept by checks that are
  // further apart.
  EXPECT_GT(limits.check_every.count(), 0);
  EXPECT_GE(limits.relieve_every, limits.check_every);
}

}  // namespace
}  // namespace tavoru::page_rules
