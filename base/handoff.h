#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavoru::base {

// Names of the objects through which a later start finds the running
// instance, derived from the application identifier.
struct InstanceNames {
  std::string lock;          // identifier + "-sim"
  std::string window_class;  // identifier + "-sic"  (also the hand-off socket)
  std::string window_title;  // identifier + "-siw"
};
InstanceNames instance_names(std::string_view identifier);

inline constexpr std::uint64_t kHandoffKindPipe = 1542;  // "|"-separated, ends at NUL
inline constexpr std::uint64_t kHandoffKindNul = 1543;   // NUL-separated, as sent

struct HandoffPolicy {
  int find_attempts = 40;
  std::chrono::milliseconds pause_after_miss{25};
  std::chrono::milliseconds send_timeout{10'000};
  int later_start_exit_code = 0;
  // Hand-offs the running instance reads at once; later ones wait their turn.
  std::size_t max_connections = 16;
  // How long it waits before accepting again when it ran out of descriptors.
  std::chrono::milliseconds accept_retry{500};
};
inline constexpr HandoffPolicy kHandoffPolicy{};

// Payload of kind 1543: the working directory, then for each argument one
// 0x00 byte and the argument. Text that is not valid UTF-8 gets U+FFFD.
//
// A non-empty `activation_token` follows as one more piece that begins with
// the byte 0xFF, which no UTF-8 text holds, so it never passes for an
// argument here; a running instance that knows no such piece takes it for
// one more argument, which it does not look at.
std::string encode_handoff_payload(std::string_view working_directory, const std::vector<std::string>& arguments,
                                   std::string_view activation_token = {});

// What a later start's launcher gave it to bring a window forward with (a
// Wayland activation token, an X11 startup id), if it is one a display can
// take: 1 to 512 printable ASCII characters, no spaces.
bool is_activation_token(std::string_view token);

struct Handoff {
  std::string working_directory;
  std::vector<std::string> arguments;
  std::string activation_token;  // empty when none came
};

// Decodes a message of kind 1542 or 1543; any other kind gives nothing (the
// message is acknowledged and ignored). `data` may be null when `size` is 0.
std::optional<Handoff> decode_handoff(std::uint64_t kind, const std::uint8_t* data, std::size_t size);

// Tries `find` up to the policy's attempts, sleeping after every miss (the
// last one included). Returns whether it succeeded.
template <class Find, class Sleep>
bool find_running_instance(Find&& find, Sleep&& sleep, const HandoffPolicy& policy = kHandoffPolicy) {
  for (int attempt = 0; attempt < policy.find_attempts; ++attempt) {
    if (find()) return true;
    sleep(policy.pause_after_miss);
  }
  return false;
}

}  // namespace tavoru::base
