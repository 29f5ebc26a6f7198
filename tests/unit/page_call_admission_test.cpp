/*
 * Exercises the gate between a page's call and the commands. page_call_handler gives the full
 * path, which checks command name, window label and caller, runs the command and answers once even
 * when something throws. page_call_admission gives the earlier check, made before the arguments
 * are read, and its size limit. Both refuse with the same text, so a page cannot tell which of
 * them turned it down.
 */
#include "assembly/page_call_admission.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/product_version.h"
#include "base/service_config.h"
#include "tests/fake/fake_platform.h"

namespace tavoru::assembly {
namespace {

using platform::CallerFrame;

// Here the caller is identified by its origin, with the flag false. The tests also use {true, ""},
// a caller without an origin, which is granted as well.
const CallerFrame kServicePage{false, std::string(base::kServiceOrigin)};

// Puts the reply count in front, so comparing with "1 ok null" also proves that there was exactly
// one answer.
std::string shown(const fake::CapturedReply& captured) {
  return std::to_string(captured.count) + (captured.reply.ok ? " ok " : " error ") + captured.reply.json;
}

class PageCallGate : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path()};

  std::string deliver(const std::string& command, const std::string& json, const std::string& window = "main",
                      const CallerFrame& caller = kServicePage) {
    return shown(fake::call_page(app, page_call_handler(), command, json, window, caller));
  }
};

TEST_F(PageCallGate, GrantedPagesReachTheCommands) {
  const CallerFrame callers[] = {kServicePage, {false, std::string(base::kAlternateOrigin)},
                                 {false, std::string(base::kTestOrigin)}, {true, ""}};
  for (const auto& caller : callers) {
    for (const char* window : {"main", "widgets"}) {
      EXPECT_EQ(deliver("avisar", R"({"titulo":"t","corpo":"c"})", window, caller), "1 ok null")
          << caller.origin << " in " << window;
    }
  }
  // Four callers times two windows, with one notification for each delivered call.
  EXPECT_EQ(app.notifications.size(), 8u);
}

// Each case spoils one thing and leaves the others acceptable: the origin, the window label or the
// command name. Labels and names match whole and by case, so "Main" and "avisar " with a trailing
// space are both refused. The arguments are valid throughout, so they cannot be the cause.
TEST_F(PageCallGate, RefusedCallsNeverReachACommand) {
  struct Case {
    std::string command, window;
    CallerFrame caller;
  } cases[] = {
      {"avisar", "main", {false, "https://outro.example"}},
      {"avisar", "main", {false, "http://tavoru.com.br"}},
      {"avisar", "main", {false, "null"}},
      {"avisar", "main", {false, ""}},
      {"avisar", "popup", kServicePage},
      {"avisar", "", kServicePage},
      {"avisar", "Main", kServicePage},
      {"Avisar", "main", kServicePage},
      {"avisar ", "main", kServicePage},
      {"plugin:notification|notify", "main", kServicePage},
      {"plugin:opener|open_url", "main", {true, ""}},
      {"plugin:autostart|enable", "main", {true, ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deliver(c.command, R"({"titulo":"t","corpo":"c"})", c.window, c.caller),
              "1 error \"Command " + c.command + " not allowed by ACL\"")
        << c.command << " from " << c.caller.origin << " in " << c.window;
  }
  // The log is not cleared between cases, so this covers all of them.
  EXPECT_TRUE(app.calls.empty());
}

// The byte FF cannot occur in UTF-8. It is replaced by U+FFFD (EF BF BD), since the name is echoed
// inside a JSON string that must stay valid.
TEST_F(PageCallGate, ARefusedNameThatIsNotUtf8StillGetsAJsonString) {
  EXPECT_EQ(deliver("avisar\xFF", "{}"), "1 error \"Command avisar\xEF\xBF\xBD not allowed by ACL\"");
}

TEST_F(PageCallGate, TheApplicationsIdentityIsAvailableToGrantedPages) {
  EXPECT_EQ(deliver("app:name", "{}"), "1 ok \"Tavoru\"");
  EXPECT_EQ(deliver("app:version", "{}"), "1 ok \"" + std::string(base::kVersionText) + "\"");
  EXPECT_EQ(deliver("app:identifier", "{}", "widgets"), "1 ok \"app.tavoru.windows\"");
  // Harmless-looking identity commands go through the same origin check as the rest.
  EXPECT_EQ(deliver("app:version", "{}", "main", {false, "https://outro.example"}),
            "1 error \"Command app:version not allowed by ACL\"");
}

// One override throws a std::exception and the other a plain int, so a handler that caught just
// std::exception would let the second one escape.
class ThrowingApp : public fake::FakeApp {
 public:
  using FakeApp::FakeApp;
  base::Status notify(const std::string&, const std::string&, platform::NoticeOutcome = {}) override {
    throw std::runtime_error("boom");
  }
  base::Result<std::filesystem::path> app_data_dir() override { throw 42; }
};

TEST(PageCallGateFaults, AThrowingCommandStillGetsOneAnswerAndNothingEscapes) {
  fake::TempDir temp;
  ThrowingApp app(temp.path());
  fake::CapturedReply captured;
  EXPECT_NO_THROW(captured = fake::call_page(app, page_call_handler(), "avisar", R"({"titulo":"t","corpo":"c"})"));
  EXPECT_EQ(captured.count, 1);
  EXPECT_FALSE(captured.reply.ok);
  // This code is well formed, so the error comes from app_data_dir throwing and not from a
  // rejected argument.
  EXPECT_NO_THROW(captured = fake::call_page(app, page_call_handler(), "ligar_widget",
                                             R"({"t":"painel01.0123456789abcdef-_CDEF0123456789"})"));
  EXPECT_EQ(captured.count, 1);
  EXPECT_FALSE(captured.reply.ok);
}

TEST(PageCallGateFaults, AFailingReplyChannelIsUsedOnceAndNothingEscapes) {
  fake::TempDir temp;
  fake::FakeApp app(temp.path());
  const platform::PageCallHandler deliver = page_call_handler();
  int attempts = 0;
  platform::PageCall call = fake::page_call("versao_app", "{}", "main", kServicePage, [&attempts](platform::PageReply) {
    // Counted before the throw, so a second attempt to report the failure through the same channel
    // would show up as 2.
    ++attempts;
    throw std::runtime_error("the page went away");
  });
  EXPECT_NO_THROW(deliver(app, call));
  EXPECT_EQ(attempts, 1);

  call.reply = nullptr;  // nobody to answer
  EXPECT_NO_THROW(deliver(app, call));
}

// The calls carry no arguments here, because screen has to decide from command, window and caller
// alone. An empty result lets the call go on; a filled one is the refusal to send.
TEST(PageCallAdmission, RefusesBeforeTheBodyWhatTheAdmissionCheckWouldRefuse) {
  const platform::PageCallAdmission admission = page_call_admission();
  struct Case {
    std::string command, window;
    CallerFrame caller;
    bool admitted;
  } cases[] = {
      {"avisar", "main", kServicePage, true},
      {"versao_app", "widgets", {true, ""}, true},
      {"comando_novo", "main", kServicePage, false},
      {"avisar", "main", {false, "https://outro.example"}, false},
      {"avisar", "main", {false, "null"}, false},
      {"avisar", "popup-1", kServicePage, false},
  };
  for (const auto& c : cases) {
    platform::PageCall call;
    call.command = c.command;
    call.window_label = c.window;
    call.caller = c.caller;
    const auto refusal = admission.screen(call);
    EXPECT_EQ(!refusal.has_value(), c.admitted) << c.command << " from " << c.caller.origin << " in " << c.window;
    if (refusal) {
      EXPECT_FALSE(refusal->ok);
      EXPECT_EQ(refusal->json, "\"Command " + c.command + " not allowed by ACL\"");
    }
  }
  platform::PageCall call;
  call.command = "avisar";
  EXPECT_EQ(admission.max_body_bytes, kMaxPageCallBody);
  EXPECT_GE(kMaxPageCallBody, 1024u * 1024u);  // far above any real argument object
  const platform::PageReply over = admission.over_limit(call);
  EXPECT_FALSE(over.ok);
  // The limit in the text is 4 * 1024 * 1024 = 4194304. Window and caller are left unset, as the
  // message needs just the command name.
  EXPECT_EQ(over.json, "\"Command avisar arguments exceed 4194304 bytes\"");
}

}  // namespace
}  // namespace tavoru::assembly
