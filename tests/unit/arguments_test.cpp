#include "commands/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tavoru::commands {
namespace {

std::variant<std::string, ArgumentError> decode(const std::string& json, const std::string& key = "titulo") {
  return CallArguments("avisar", platform::PageCallArguments{false, json}).string(key);
}

std::string error_of(const std::variant<std::string, ArgumentError>& decoded) {
  const auto* error = std::get_if<ArgumentError>(&decoded);
  return error ? error->message : "(decoded: " + std::get<std::string>(decoded) + ")";
}

std::string text_of(const std::variant<std::string, ArgumentError>& decoded) {
  const auto* text = std::get_if<std::string>(&decoded);
  return text ? *text : "(error: " + std::get<ArgumentError>(decoded).message + ")";
}

constexpr const char* kMissing = "invalid args `titulo` for command `avisar`: command avisar missing required key titulo";

TEST(CallArguments, MissingMemberOrNoMembersAtAll) {
  for (const char* json : {"{}", R"({"Titulo":"x","corpo":"y"})", "[]", R"(["titulo"])", R"("titulo")", "5", "null",
                           "true", "", "   ", "{", R"({"titulo":)", "{\"titulo\":\"x\"} trailing", "\xff"}) {
    EXPECT_EQ(error_of(decode(json)), kMissing) << json;
  }
}

TEST(CallArguments, NonStringMembersNameWhatWasFound) {
  struct Case {
    const char* json;
    const char* found;
  } cases[] = {
      {R"({"titulo":null})", "null"},
      {R"({"titulo":5})", "integer `5`"},
      {R"({"titulo":-7})", "integer `-7`"},
      {R"({"titulo":18446744073709551615})", "integer `18446744073709551615`"},
      {R"({"titulo":1.5})", "floating point `1.5`"},
      {R"({"titulo":2e3})", "floating point `2000.0`"},
      {R"({"titulo":true})", "boolean `true`"},
      {R"({"titulo":false})", "boolean `false`"},
      {R"({"titulo":["a"]})", "sequence"},
      {R"({"titulo":{"texto":"a"}})", "map"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(decode(c.json)),
              std::string("invalid args `titulo` for command `avisar`: invalid type: ") + c.found + ", expected a string")
        << c.json;
  }
}

TEST(CallArguments, RawBytesFailBeforeAnythingIsLookedAt) {
  const CallArguments arguments("ligar_widget", platform::PageCallArguments{true, R"({"t":"x"})"});
  EXPECT_EQ(error_of(arguments.string("t")),
            "invalid args `t` for command `ligar_widget`: command ligar_widget expected a value for key t but the "
            "IPC call used a bytes payload");
}

TEST(CallArguments, StringsArePassedAsDecoded) {
  struct Case {
    const char* json;
    std::string text;
  } cases[] = {
      {R"({"titulo":""})", ""},
      {R"({"titulo":"  com brancos \t"})", "  com brancos \t"},
      {R"({"titulo":"a\"b\\c\/d\n\u00e9\ud83d\ude00"})", "a\"b\\c/d\n\xc3\xa9\xf0\x9f\x98\x80"},
      {"{\"titulo\":\"Olá\"}", "Olá"},
      {R"({"titulo":"nul\u0000dentro"})", std::string("nul\0dentro", 10)},
      {R"({"corpo":5,"titulo":"x","outro":[1,{}]})", "x"},
      {R"(  {"titulo" : "x"}  )", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(decode(c.json)), c.text) << c.json;
}

TEST(CallArguments, HalvesOfSurrogatePairsAndInvalidBytesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string json;
    std::string text;
  } cases[] = {
      {R"({"titulo":"Oi \ud83d"})", "Oi " + fffd},
      {R"({"titulo":"\ude00fim"})", fffd + "fim"},
      {R"({"titulo":"\uD83D\uD83D\uDE00"})", fffd + "\xf0\x9f\x98\x80"},
      {R"({"titulo":"\ude00\ud83d"})", fffd + fffd},
      {R"({"titulo":"\ud83d\n"})", fffd + "\n"},
      {R"({"titulo":"\\ud83d"})", "\\ud83d"},
      {R"({"titulo":"\"\ud83d"})", "\"" + fffd},
      {R"({"corpo":"\ud83d","titulo":"x"})", "x"},
      {"{\"titulo\":\"a\xff" "b\"}", "a" + fffd + "b"},
      {"{\"titulo\":\"a\xed\xa0\xbd" "b\"}", "a" + fffd + fffd + fffd + "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(decode(c.json)), c.text) << c.json;
  // Text outside strings is not touched: a broken object stays broken.
  EXPECT_EQ(error_of(decode(R"({"titulo":"x"\ud83d})")), kMissing);
}

TEST(CallArguments, KeysAreDecodedIndependently) {
  const CallArguments arguments("avisar", platform::PageCallArguments{false, R"({"titulo":"a","corpo":false})"});
  EXPECT_EQ(text_of(arguments.string("titulo")), "a");
  EXPECT_EQ(error_of(arguments.string("corpo")),
            "invalid args `corpo` for command `avisar`: invalid type: boolean `false`, expected a string");
}

}  // namespace
}  // namespace tavoru::commands
