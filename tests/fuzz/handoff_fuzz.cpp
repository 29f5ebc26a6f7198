// decode_handoff on a buffer of exactly the message's size, so that any read
// past cbData is caught; the first byte picks the message kind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/handoff.h"
#include "base/utf8.h"

namespace {

using tavoru::base::Handoff;

void check_pieces(const Handoff& handoff, char separator) {
  const auto check = [separator](const std::string& piece) {
    if (!tavoru::base::is_valid_utf8(piece) || piece.find(separator) != std::string::npos) std::abort();
  };
  check(handoff.working_directory);
  std::for_each(handoff.arguments.begin(), handoff.arguments.end(), check);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    for (const auto kind : {tavoru::base::kHandoffKindPipe, tavoru::base::kHandoffKindNul}) {
      const auto decoded = tavoru::base::decode_handoff(kind, nullptr, 0);
      if (!decoded || !decoded->working_directory.empty() || !decoded->arguments.empty()) std::abort();
    }
    return 0;
  }
  const std::uint8_t selector = data[0];
  const std::size_t payload_size = size - 1;
  const auto payload = std::make_unique<std::uint8_t[]>(payload_size);
  if (payload_size != 0) std::memcpy(payload.get(), data + 1, payload_size);
  const std::string_view bytes(reinterpret_cast<const char*>(payload.get()), payload_size);

  const std::uint64_t kinds[] = {tavoru::base::kHandoffKindPipe, tavoru::base::kHandoffKindNul, 1544, selector};
  const std::uint64_t kind = kinds[selector % 4];
  const auto decoded = tavoru::base::decode_handoff(kind, payload.get(), payload_size);

  if (kind == tavoru::base::kHandoffKindNul) {
    if (!decoded) std::abort();
    check_pieces(*decoded, '\0');
    // Every piece after a NUL is an argument but the activation token's.
    std::size_t token_pieces = 0;
    for (std::size_t at = bytes.find('\0'); at != std::string_view::npos; at = bytes.find('\0', at + 1)) {
      if (bytes.substr(at + 1).starts_with("\xFF" "activation-token=")) ++token_pieces;
    }
    if (decoded->arguments.size() + token_pieces !=
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'))) {
      std::abort();
    }
    if (!decoded->activation_token.empty() && !tavoru::base::is_activation_token(decoded->activation_token)) {
      std::abort();
    }
    const std::string encoded =
        tavoru::base::encode_handoff_payload(decoded->working_directory, decoded->arguments);
    if (tavoru::base::is_valid_utf8(bytes) && encoded != bytes) std::abort();
  } else if (kind == tavoru::base::kHandoffKindPipe) {
    if (!decoded) std::abort();
    check_pieces(*decoded, '|');
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (decoded->arguments.size() != static_cast<std::size_t>(std::count(text.begin(), text.end(), '|'))) {
      std::abort();
    }
  } else if (decoded) {
    std::abort();
  }
  return 0;
}
