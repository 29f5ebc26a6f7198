#pragma once

// How a hand-off travels over the instance socket: the message kind as 8
// bytes and the payload length as 4 bytes, both big-endian, then the payload.
// The running instance answers with one byte once it has handled the message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavoru::gtk {

inline constexpr std::size_t kHandoffFrameHeaderSize = 12;

inline std::string encode_handoff_frame(std::uint64_t kind, std::string_view payload) {
  std::string frame;
  frame.reserve(kHandoffFrameHeaderSize + payload.size());
  for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((kind >> shift) & 0xFF);
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xFF);
  frame += payload;
  return frame;
}

enum class FrameState { Incomplete, Complete, Refused };

struct FrameProgress {
  FrameState state = FrameState::Incomplete;
  std::uint64_t kind = 0;
  std::uint32_t payload_size = 0;
};

// What the bytes received so far amount to. A frame announcing more than
// `max_payload` bytes is refused as soon as its header is in, before the
// payload is waited for. Bytes after a complete frame are not looked at.
inline FrameProgress inspect_handoff_frame(std::string_view received, std::uint32_t max_payload) {
  FrameProgress progress;
  if (received.size() < kHandoffFrameHeaderSize) return progress;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(received[i]); };
  for (std::size_t i = 0; i < 8; ++i) progress.kind = (progress.kind << 8) | byte(i);
  for (std::size_t i = 8; i < 12; ++i) progress.payload_size = (progress.payload_size << 8) | byte(i);
  if (progress.payload_size > max_payload) {
    progress.state = FrameState::Refused;
  } else if (received.size() - kHandoffFrameHeaderSize >= progress.payload_size) {
    progress.state = FrameState::Complete;
  }
  return progress;
}

}  // namespace tavoru::gtk
