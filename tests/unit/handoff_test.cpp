/*
 * Pins down the text that a second instance hands to the running one. encode_handoff_payload joins
 * the working directory and the arguments, with an optional activation token as a last marked
 * piece, and decode_handoff takes such bytes apart again according to a numeric kind. Both sides
 * repair invalid UTF-8, so several cases compare raw bytes rather than readable text. The last
 * test covers the step before any handoff, the repeated search for the running instance, with a
 * counter and a recorded list of pauses in place of real waiting.
 */
#include "base/handoff.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/identity.h"

namespace tavoru::base {
namespace {

using namespace std::string_literals;
using Arguments = std::vector<std::string>;

// The kinds as the two instances agree on them, spelled out so that a
// changed constant shows up here.
constexpr std::uint64_t kPipe = 1542;
// This kind splits at every NUL and leaves '|' alone, while kPipe splits at '|' and stops reading
// at the first NUL.
constexpr std::uint64_t kNul = 1543;

// Passes the pointer and the length of the string, so NULs inside the payload are kept; a C string
// would end at the first one.
std::optional<Handoff> decode(std::uint64_t kind, const std::string& bytes) {
  return decode_handoff(kind, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The three names differ only in their last letter, which is enough to keep the lock, the class
// and the title apart.
TEST(Handoff, NamesDeriveFromTheIdentifier) {
  const InstanceNames names = instance_names(kIdentifier);
  EXPECT_EQ(names.lock, "app.tavoru.windows-sim");
  EXPECT_EQ(names.window_class, "app.tavoru.windows-sic");
  EXPECT_EQ(names.window_title, "app.tavoru.windows-siw");
}

TEST(Handoff, EncodesDirectoryThenEachArgumentAfterANul) {
  const std::string working_directory = "C:\\Users\\ana";
  const std::string program = "C:\\Program Files\\Tavoru\\tavoru.exe";
  const std::string payload = encode_handoff_payload(working_directory, {program, "--minimizado"});
  EXPECT_EQ(payload, working_directory + '\0' + program + '\0' + "--minimizado");
  // 14 is the two NUL separators plus the 12 characters of "--minimizado".
  EXPECT_EQ(payload.size(), working_directory.size() + program.size() + 14);
  // A closing NUL would decode as one more, empty argument, as "W\0P\0" does in the decoding table
  // below.
  EXPECT_NE(payload.back(), '\0');
}

// Each byte that cannot be part of valid UTF-8 becomes its own U+FFFD (EF BF BD): \xFF gives one,
// and the encoded surrogate ED A0 80 gives three. Valid text such as the é passes unchanged. The s
// suffix on the literals keeps their NULs, which a plain literal would cut off.
TEST(Handoff, EncodingRepairsInvalidText) {
  const struct Case {
    std::string working_directory;
    Arguments arguments;
    std::string payload;
  } cases[] = {
      {"", {}, ""},
      {"", {""}, "\0"s},
      {"/home/ana", {"", ""}, "/home/ana\0\0"s},
      {"/tmp/\xFF", {"/usr/bin/tavoru", "a\xED\xA0\x80z"}, "/tmp/\xEF\xBF\xBD\0/usr/bin/tavoru\0a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"s},
      {"/home/jos\xC3\xA9", {"\xE2\x80\xA6"}, "/home/jos\xC3\xA9\0\xE2\x80\xA6"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_handoff_payload(c.working_directory, c.arguments), c.payload)
        << testing::PrintToString(c.working_directory);
  }
}

// Separators delimit pieces, so empty ones count: "||" is an empty directory and two empty
// arguments, while empty bytes give an empty directory and no argument at all. A two-byte
// character cut by a separator is not joined again; each half is repaired to its own U+FFFD.
TEST(Handoff, DecodesBothAcceptedKinds) {
  const struct Case {
    std::uint64_t kind;
    std::string bytes;
    std::string working_directory;
    Arguments arguments;
  } cases[] = {
      {kNul, "W\0P\0--minimizado"s, "W", {"P", "--minimizado"}},
      {kNul, "", "", {}},
      {kNul, "/home/ana", "/home/ana", {}},
      {kNul, "\0"s, "", {""}},
      {kNul, "W\0P\0"s, "W", {"P", ""}},
      {kNul, "W\0\0P"s, "W", {"", "P"}},
      {kNul, "a|b\0c"s, "a|b", {"c"}},
      {kNul, "\xFF\0\xC3"s, "\xEF\xBF\xBD", {"\xEF\xBF\xBD"}},
      {kPipe, "W|P|--minimizado", "W", {"P", "--minimizado"}},
      {kPipe, "W|P\0|ignored|too"s, "W", {"P"}},
      {kPipe, "\0W|P"s, "", {}},
      {kPipe, "", "", {}},
      {kPipe, "W|", "W", {""}},
      {kPipe, "||", "", {"", ""}},
      {kPipe, "/home/jos\xC3|\xA9", "/home/jos\xEF\xBF\xBD", {"\xEF\xBF\xBD"}},
  };
  for (const auto& c : cases) {
    const auto decoded = decode(c.kind, c.bytes);
    ASSERT_TRUE(decoded) << c.kind << " " << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded->working_directory, c.working_directory) << c.kind << " " << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded->arguments, c.arguments) << c.kind << " " << testing::PrintToString(c.bytes);
  }
}

// The size must not be believed when the pointer is null: with 16 given, reading would go through
// a null pointer. The result is still a decoded value, unlike the nullopt for an unknown kind.
TEST(Handoff, NullDataIsAnEmptyText) {
  for (const auto kind : {kPipe, kNul}) {
    for (const std::size_t size : {0u, 16u}) {
      const auto decoded = decode_handoff(kind, nullptr, size);
      ASSERT_TRUE(decoded) << kind << " " << size;
      EXPECT_EQ(decoded->working_directory, "");
      EXPECT_TRUE(decoded->arguments.empty());
    }
  }
}

// 1541 and 1544 are the neighbours of the accepted range. 0x607 is 1543, here moved to the upper
// 32 bits, so the kind has to match as a whole 64-bit number.
TEST(Handoff, OtherKindsAreIgnored) {
  for (const std::uint64_t kind : {0ULL, 1ULL, 1541ULL, 1544ULL, 0x607ULL << 32, ~0ULL}) {
    EXPECT_FALSE(decode(kind, "W\0P"s)) << kind;
  }
}

// The round trip is exact because these arguments are valid UTF-8 without NULs; "a|b" stays whole
// since '|' separates nothing in this kind, and the empty argument keeps its place.
TEST(Handoff, DecodingUndoesEncoding) {
  const Arguments arguments = {"/opt/Tavoru/tavoru", "--minimizado", "", "a|b", "com espa\xC3\xA7o"};
  const auto decoded = decode(kNul, encode_handoff_payload("/home/ana", arguments));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->working_directory, "/home/ana");
  EXPECT_EQ(decoded->arguments, arguments);
}

// A launcher's activation token rides along as a piece no argument can be:
// the running instance takes it out, and one that knows nothing of it sees
// one more argument, which it ignores.
TEST(Handoff, AnActivationTokenTravelsBesideTheArguments) {
  const Arguments arguments = {"/usr/bin/tavoru", "--minimizado"};
  const std::string payload = encode_handoff_payload("/home/ana", arguments, "wl-token_0123");
  // An \xFF in an argument would have been repaired to EF BF BD, so the raw byte can only mark the
  // token piece. The literal is split after \xFF because the escape would otherwise swallow the
  // "ac" that follows as hex digits.
  EXPECT_EQ(payload, "/home/ana\0/usr/bin/tavoru\0--minimizado\0\xFF" "activation-token=wl-token_0123"s);

  const auto decoded = decode(kNul, payload);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->working_directory, "/home/ana");
  EXPECT_EQ(decoded->arguments, arguments);
  EXPECT_EQ(decoded->activation_token, "wl-token_0123");

  // What an instance that knows no token piece makes of it: the repaired
  // text split at every NUL.
  const std::string repaired = "/home/ana\0/usr/bin/tavoru\0--minimizado\0\xEF\xBF\xBD" "activation-token=wl-token_0123"s;
  const auto as_before = decode(kNul, repaired);
  ASSERT_TRUE(as_before);
  // The program, "--minimizado" and the repaired token piece: without the raw \xFF it is an
  // ordinary argument.
  EXPECT_EQ(as_before->arguments.size(), 3u);
  EXPECT_EQ(as_before->activation_token, "");
}

// A token is 1 to 512 bytes long, and spaces, control characters and non-ASCII bytes rule it out.
TEST(Handoff, OnlyATokenADisplayCanTakeIsCarried) {
  const struct Case {
    std::string token;
    bool carried;
  } cases[] = {
      {"", false},
      {"launcher-1234-host-tavoru-0_TIME5678", true},
      {"a", true},
      {std::string(512, 'x'), true},
      {std::string(513, 'x'), false},
      {"two words", false},
      {"line\nbreak", false},
      {"tab\t", false},
      {"caf\xC3\xA9", false},
      {"nul\0inside"s, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_activation_token(c.token), c.carried) << testing::PrintToString(c.token);
    // A NUL inside the token would split it into "nul", a valid token by itself, and "inside", so
    // the case says nothing about the decoder.
    if (c.token.find('\0') == std::string::npos) {
      // Built by hand, since the encoder leaves out the bad tokens that the decoder must also turn
      // down.
      const auto decoded = decode(kNul, "W\0P\0\xFF" "activation-token="s + c.token);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(decoded->activation_token, c.carried ? c.token : "") << testing::PrintToString(c.token);
    }
    const std::string sent = encode_handoff_payload("W", {"P"}, c.token);
    // Neither "W" nor "P" brings an \xFF, so finding one means that the token piece was written.
    EXPECT_EQ(sent.find('\xFF') != std::string::npos, c.carried) << testing::PrintToString(c.token);
  }
  // Marked pieces other than the token's, and the pipe kind, stay arguments.
  const auto other = decode(kNul, "W\0\xFF" "other=1"s);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->arguments, Arguments{"\xEF\xBF\xBD" "other=1"});
  const auto piped = decode(kPipe, "W|\xFF" "activation-token=t"s);
  ASSERT_TRUE(piped);
  EXPECT_EQ(piped->activation_token, "");
  EXPECT_EQ(piped->arguments, Arguments{"\xEF\xBF\xBD" "activation-token=t"});
}

// The search gives up after 40 attempts and pauses 25 ms after each failed one, the last included:
// a find on attempt 40 has slept 39 times, or 975 ms, and no find at all sleeps 40 times, a full
// second.
TEST(Handoff, FindingTheRunningInstanceTriesAndSleeps) {
  const struct Case {
    int found_on_attempt;  // 0: never
    bool found;
    int attempts;
    int sleeps;
  } cases[] = {
      {1, true, 1, 0},
      {2, true, 2, 1},
      {40, true, 40, 39},
      {0, false, 40, 40},
  };
  for (const auto& c : cases) {
    int attempts = 0;
    std::vector<std::chrono::milliseconds> sleeps;
    // The counter is at least 1 when compared, so the 0 of the last case can never match.
    const bool found = find_running_instance([&] { return ++attempts == c.found_on_attempt; },
                                             [&](std::chrono::milliseconds pause) { sleeps.push_back(pause); });
    EXPECT_EQ(found, c.found) << c.found_on_attempt;
    EXPECT_EQ(attempts, c.attempts) << c.found_on_attempt;
    EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>(static_cast<std::size_t>(c.sleeps),
                                                              std::chrono::milliseconds(25)))
        << c.found_on_attempt;
  }
}

}  // namespace
}  // namespace tavoru::base
