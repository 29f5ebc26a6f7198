#include "platform/gtk/launch/handoff_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace tavoru::gtk {
namespace {

using namespace std::string_literals;

TEST(HandoffFrame, EncodesKindAndLengthBigEndianBeforeThePayload) {
  EXPECT_EQ(encode_handoff_frame(1543, "w\0p"s), "\0\0\0\0\0\0\x06\x07\0\0\0\x03w\0p"s);
  EXPECT_EQ(encode_handoff_frame(0x0102030405060708ull, ""), "\x01\x02\x03\x04\x05\x06\x07\x08\0\0\0\0"s);
}

TEST(HandoffFrame, ReadsBackWhatWasEncoded) {
  const std::string payload = "/home/u\0/usr/bin/tavoru\0--minimizado"s;
  const std::string frame = encode_handoff_frame(1543, payload);
  const FrameProgress progress = inspect_handoff_frame(frame, 1 << 20);
  EXPECT_EQ(progress.state, FrameState::Complete);
  EXPECT_EQ(progress.kind, 1543u);
  EXPECT_EQ(frame.substr(kHandoffFrameHeaderSize, progress.payload_size), payload);
}

TEST(HandoffFrame, IsIncompleteUntilEveryPayloadByteIsIn) {
  const std::string frame = encode_handoff_frame(1543, "abcdef");
  for (std::size_t received = 0; received < frame.size(); ++received) {
    EXPECT_EQ(inspect_handoff_frame(std::string_view(frame).substr(0, received), 1 << 20).state,
              FrameState::Incomplete)
        << received;
  }
  EXPECT_EQ(inspect_handoff_frame(frame + "trailing", 1 << 20).state, FrameState::Complete);
}

TEST(HandoffFrame, RefusesAnOversizedFrameFromItsHeaderAlone) {
  const std::string header = encode_handoff_frame(1543, std::string(17, 'x')).substr(0, kHandoffFrameHeaderSize);
  EXPECT_EQ(inspect_handoff_frame(header, 16).state, FrameState::Refused);
  EXPECT_EQ(inspect_handoff_frame(header, 17).state, FrameState::Incomplete);
  EXPECT_EQ(inspect_handoff_frame("\0\0\0\0\0\0\x06\x07\xff\xff\xff\xff"s, 1 << 20).state, FrameState::Refused);
}

}  // namespace
}  // namespace tavoru::gtk
