/*
 * Sends calls straight to handle_page_command, without the admission gate, and checks what the
 * page gets back and what the program did. A known command gives one JSON reply, while an unknown
 * name is reported as not handled and gets none, leaving the answer to the caller. The fixture's
 * app and program are shared by all calls within a test, so windows, logged calls and failure
 * flags carry over until cleared. The tables of page-side replies and app methods are compared
 * with the real commands, so they cannot drift apart.
 */
#include "commands/page_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/service_config.h"
#include "tests/fake/fake_platform.h"
#include "base/product_version.h"

namespace tavoru::commands {
namespace {

// Well formed for ligar_widget: eight characters, a dot and 32 more. The same text with a space in
// front is refused further down.
const std::string kCode = "painel01.0123456789abcdef-_CDEF0123456789";

// Replies are kept in a list so that a missing or a second one is noticed.
struct Outcome {
  bool handled = false;
  std::vector<platform::PageReply> replies;
};

class PageCommands : public ::testing::Test {
 protected:
  fake::TempDir temp;
  fake::FakeApp app{temp.path()};
  CommandServices program;

  // The reply callback refers to the local outcome, so this helper suits commands that answer
  // before handle_page_command returns. A held notice outcome would come too late for it.
  Outcome call(const std::string& command, const std::string& json, bool raw_bytes = false) {
    Outcome outcome;
    platform::PageCall call = fake::page_call(
        command, json, "main", {false, std::string(base::kServiceOrigin)},
        [&outcome](platform::PageReply reply) { outcome.replies.push_back(std::move(reply)); });
    // Marks the arguments as a bytes payload. A command that needs a key then refuses them, even
    // if the bytes happen to be valid JSON.
    call.arguments.raw_bytes = raw_bytes;
    outcome.handled = handle_page_command({app, program}, call);
    return outcome;
  }
  // The one reply of a handled call, as "ok <json>" or "error <json>".
  std::string reply_of(const std::string& command, const std::string& json, bool raw_bytes = false) {
    const Outcome outcome = call(command, json, raw_bytes);
    EXPECT_TRUE(outcome.handled) << command;
    EXPECT_EQ(outcome.replies.size(), 1u) << command << " " << json;
    // EXPECT_EQ does not stop the function, so this return keeps replies[0] from being read when
    // the list is empty.
    if (outcome.replies.size() != 1) return "(no single reply)";
    return (outcome.replies[0].ok ? "ok " : "error ") + outcome.replies[0].json;
  }
  // Looks at the three places where a command leaves traces: logged calls, open windows and files
  // in the app's directory. It must be asked before any successful command in the same test.
  bool nothing_done() { return app.calls.empty() && app.windows.empty() && std::filesystem::is_empty(temp.path()); }
};

// The cases share one app and run in order, so atualizar_widgets comes after ligar_widget has
// stored a code. Text results carry their JSON quotes, while null stands for success without a
// value.
TEST_F(PageCommands, EachCommandAnswersExactlyOnce) {
  struct Case {
    const char* command;
    const char* json;
    std::string reply;
  } cases[] = {
      {"avisar", R"({"titulo":"Oi","corpo":"Tudo certo"})", "ok null"},
      {"versao_app", "{}", "ok \"" + std::string(base::kVersionText) + "\""},
      {"abrir_tavoru", R"({"caminho":"/"})", "ok null"},
      {"ligar_widget", R"({"t":"painel01.0123456789abcdef-_CDEF0123456789"})", "ok null"},
      {"atualizar_widgets", "{}", "ok null"},
      {"atualizar_app", "{}", "ok null"},
      {"app:name", "{}", "ok \"Tavoru\""},
      {"app:identifier", "{}", "ok \"app.tavoru.windows\""},
  };
  for (const auto& c : cases) EXPECT_EQ(reply_of(c.command, c.json), c.reply) << c.command;
}

TEST_F(PageCommands, PageSideRepliesAreTheAnswersTheCommandsGiveWhateverTheArguments) {
  std::vector<std::string> answered_only, delivered_too;
  for (const platform::PageSideReply& page_side : page_side_replies()) {
    (page_side.delivered_too ? delivered_too : answered_only).push_back(page_side.command);
    // The page gives these replies without looking at the arguments, so the real command must give
    // the same one for an empty object, for unrelated keys and for null.
    for (const char* json : {"{}", R"({"versao":"9.9.9","t":"x"})", "null"}) {
      EXPECT_EQ(reply_of(page_side.command, json), (page_side.reply.ok ? "ok " : "error ") + page_side.reply.json)
          << page_side.command << " " << json;
    }
  }
  // A command answered in the page without reaching the program must read
  // and change nothing; one that does something must still reach it.
  EXPECT_EQ(answered_only, (std::vector<std::string>{"versao_app", "app:name", "app:version", "app:identifier"}));
  EXPECT_EQ(delivered_too, (std::vector<std::string>{"atualizar_widgets"}));
}

// The page's answer to a refresh never waits on it, so the page may have it
// at once; the program still does the refresh when the call arrives.
TEST_F(PageCommands, ARefreshAnsweredInThePageIsStillDoneWhenDelivered) {
  // Linking first gives the refresh a widgets window to act on. The log is then cleared so that
  // the calls made by linking do not count.
  ASSERT_EQ(reply_of("ligar_widget", R"({"t":")" + kCode + R"("})"), "ok null");
  app.calls.clear();
  EXPECT_EQ(reply_of("atualizar_widgets", "{}"), "ok null");
  EXPECT_EQ(app.calls, std::vector<std::string>{"window widgets eval"});
}

// Pages read the identity through tavoru.app.name() and its siblings, which
// the backends' page scripts build from this list.
TEST_F(PageCommands, TheAppObjectsMethodsCallTheAppCommands) {
  std::vector<std::string> methods;
  for (const platform::PageAppMethod& method : page_app_methods()) {
    methods.push_back(method.name + " " + method.command);
    // Catches a method whose command does not exist, which the list of names below would not
    // reveal.
    EXPECT_NE(find_page_command(method.command), nullptr) << method.command;
  }
  EXPECT_EQ(methods, (std::vector<std::string>{"name app:name", "version app:version", "identifier app:identifier"}));
}

// Names match whole and by case, with no trimming. The arguments hold the keys of all the commands
// that take any, so a near miss that was accepted would run instead of stopping at a missing key.
TEST_F(PageCommands, OtherNamesAreNotHandledAndGetNoReply) {
  for (const std::string name : {"Avisar", "avisar ", " avisar", "AVISAR", "avisa", "avisarr", "", "versao-app",
                                 "app:nome", "abrir", "plugin:notification|notify", "ligar_widget\n"}) {
    const Outcome outcome = call(name, R"({"titulo":"a","corpo":"b","t":"x","caminho":"/"})");
    EXPECT_FALSE(outcome.handled) << name;
    EXPECT_TRUE(outcome.replies.empty()) << name;
  }
  // The length 7 keeps the NUL after the six letters. Built from the bare literal, the string
  // would end there and be the valid name "avisar".
  const Outcome embedded_nul = call(std::string("avisar\0", 7), R"({"titulo":"a","corpo":"b"})");
  EXPECT_FALSE(embedded_nul.handled);
  EXPECT_TRUE(nothing_done());
}

// Arguments are checked in order and the first bad one is named: with both missing or both of the
// wrong type, the error is about titulo. Keys are case-sensitive, and an array counts as an object
// without the key. A bytes payload is refused before any parsing, so "not json" gets the bytes
// message and not a syntax error.
TEST_F(PageCommands, ArgumentErrorsStopTheCommand) {
  struct Case {
    const char* command;
    const char* json;
    bool raw_bytes;
    const char* error;
  } cases[] = {
      {"avisar", "{}", false, "invalid args `titulo` for command `avisar`: command avisar missing required key titulo"},
      {"avisar", R"({"corpo":"b"})", false,
       "invalid args `titulo` for command `avisar`: command avisar missing required key titulo"},
      {"avisar", R"({"titulo":5,"corpo":5})", false,
       "invalid args `titulo` for command `avisar`: invalid type: integer `5`, expected a string"},
      {"avisar", R"({"titulo":"a"})", false,
       "invalid args `corpo` for command `avisar`: command avisar missing required key corpo"},
      {"avisar", R"({"titulo":"a","corpo":null})", false,
       "invalid args `corpo` for command `avisar`: invalid type: null, expected a string"},
      {"avisar", R"({"titulo":"a","corpo":"b"})", true,
       "invalid args `titulo` for command `avisar`: command avisar expected a value for key titulo but the IPC "
       "call used a bytes payload"},
      {"abrir_tavoru", "[]", false,
       "invalid args `caminho` for command `abrir_tavoru`: command abrir_tavoru missing required key caminho"},
      {"abrir_tavoru", R"({"caminho":["/"]})", false,
       "invalid args `caminho` for command `abrir_tavoru`: invalid type: sequence, expected a string"},
      {"ligar_widget", R"({"t":null})", false,
       "invalid args `t` for command `ligar_widget`: invalid type: null, expected a string"},
      {"ligar_widget", R"({"T":"x"})", false,
       "invalid args `t` for command `ligar_widget`: command ligar_widget missing required key t"},
      {"ligar_widget", "not json", true,
       "invalid args `t` for command `ligar_widget`: command ligar_widget expected a value for key t but the IPC "
       "call used a bytes payload"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reply_of(c.command, c.json, c.raw_bytes), std::string("error \"") + c.error + "\"") << c.json;
  }
  // One check after the loop is enough, because nothing is cleared between the cases.
  EXPECT_TRUE(nothing_done());  // no notification, no window, no file
}

TEST_F(PageCommands, CommandsWithoutArgumentsIgnoreWhateverIsSent) {
  // Even text that is not JSON passes, since a command that asks for no key has no reason to parse
  // it.
  for (const auto& [json, raw_bytes] : std::vector<std::pair<std::string, bool>>{
           {"{}", false}, {"", false}, {"null", false}, {"[1,2]", false}, {R"({"x":{"y":1}})", false},
           {"not json", false}, {"\x01\x02", true}}) {
    EXPECT_EQ(reply_of("versao_app", json, raw_bytes), "ok \"" + std::string(base::kVersionText) + "\"") << json;
    EXPECT_EQ(reply_of("atualizar_widgets", json, raw_bytes), "ok null") << json;
  }
}

TEST_F(PageCommands, TheWidgetRefreshIsAnsweredBeforeTheWidgetPageIsTold) {
  EXPECT_EQ(reply_of("ligar_widget", R"({"t":"painel01.0123456789abcdef-_CDEF0123456789"})"), "ok null");
  app.calls.clear();
  std::vector<std::string> done_when_answered;
  platform::PageCall refresh = fake::page_call(
      "atualizar_widgets", "{}", "main", {false, std::string(base::kServiceOrigin)},
      [&](const platform::PageReply&) { done_when_answered = app.calls; });
  EXPECT_TRUE(handle_page_command({app, program}, refresh));
  EXPECT_TRUE(done_when_answered.empty());
  EXPECT_EQ(app.calls, std::vector<std::string>{"window widgets eval"});
}

TEST_F(PageCommands, CommandErrorsAreJsonStrings) {
  // The literal is split because a hex escape takes in all the hex digits that follow. Without the
  // break, the "d" of "digo" would become part of \xB3.
  EXPECT_EQ(reply_of("ligar_widget", R"({"t":""})"), "error \"c\xC3\xB3" "digo inv\xC3\xA1lido\"");
  EXPECT_EQ(reply_of("ligar_widget", R"({"t":" painel01.0123456789abcdef-_CDEF0123456789"})"),
            "error \"c\xC3\xB3" "digo inv\xC3\xA1lido\"");

  app.open_url_error = "nenhum programa \"padr\xC3\xA3o\" para https";
  // Quotes inside the system's message must be escaped, or the reply would end early as a JSON
  // string.
  EXPECT_EQ(reply_of("atualizar_app", "{}"), "error \"nenhum programa \\\"padr\xC3\xA3o\\\" para https\"");
  // A system message need not be UTF-8. The stray byte becomes U+FFFD and the rest of the text
  // survives.
  app.open_url_error = "bad \xFF byte";
  EXPECT_EQ(reply_of("atualizar_app", "{}"), "error \"bad \xEF\xBF\xBD byte\"");
}

// A notice not shown and a code not stored are told: the page could not
// know otherwise. Windows that fail are not.
TEST_F(PageCommands, FailuresInsideCommandsAreSwallowedButLostNoticesAndCodes) {
  app.fail_notify = true;
  EXPECT_EQ(reply_of("avisar", R"({"titulo":"","corpo":""})"),
            "error \"n\xC3\xA3o foi poss\xC3\xADvel mostrar o aviso: notify failed\"");
  // No window was open before, so from here on none exists. Opening, linking and refreshing must
  // each still answer null.
  app.fail_build_window = true;
  EXPECT_EQ(reply_of("abrir_tavoru", R"({"caminho":"/x"})"), "ok null");
  EXPECT_EQ(reply_of("ligar_widget", R"({"t":"painel01.0123456789abcdef-_CDEF0123456789"})"), "ok null");
  EXPECT_EQ(reply_of("atualizar_widgets", "{}"), "ok null");
}

TEST_F(PageCommands, ArgumentsReachTheCommandAsDecoded) {
  EXPECT_EQ(reply_of("avisar", R"({"corpo":"  linha\nlinha ","extra":1,"titulo":"Ol\u00e1 \ud83d\ude00"})"), "ok null");
  ASSERT_EQ(app.notifications.size(), 1u);
  EXPECT_EQ(app.notifications[0].title, "Ol\xC3\xA1 \xF0\x9F\x98\x80");
  EXPECT_EQ(app.notifications[0].body, "  linha\nlinha ");
}

}  // namespace
}  // namespace tavoru::commands
