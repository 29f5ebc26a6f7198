#include "base/handoff.h"

#include "base/utf8.h"

namespace tavoru::base {

InstanceNames instance_names(std::string_view identifier) {
  const std::string base(identifier);
  return InstanceNames{base + "-sim", base + "-sic", base + "-siw"};
}

namespace {

// The piece that carries the activation token: its mark, then the token.
constexpr std::string_view kTokenPiece = "\xFF" "activation-token=";
constexpr std::size_t kMaxTokenLength = 512;

}  // namespace

bool is_activation_token(std::string_view token) {
  if (token.empty() || token.size() > kMaxTokenLength) return false;
  for (const char c : token) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

std::string encode_handoff_payload(std::string_view working_directory, const std::vector<std::string>& arguments,
                                   std::string_view activation_token) {
  std::string payload = to_valid_utf8(working_directory);
  for (const std::string& argument : arguments) {
    payload += '\0';
    payload += to_valid_utf8(argument);
  }
  if (is_activation_token(activation_token)) {
    payload += '\0';
    payload += kTokenPiece;
    payload += activation_token;
  }
  return payload;
}

std::optional<Handoff> decode_handoff(std::uint64_t kind, const std::uint8_t* data, std::size_t size) {
  if (kind != kHandoffKindPipe && kind != kHandoffKindNul) return std::nullopt;
  std::string_view bytes;
  if (data != nullptr) bytes = std::string_view(reinterpret_cast<const char*>(data), size);

  char separator = '\0';
  if (kind == kHandoffKindPipe) {
    bytes = bytes.substr(0, bytes.find('\0'));
    separator = '|';
  }

  // Each piece is repaired on its own: separators are ASCII, so this splits
  // exactly where repairing the whole text first would, and the token's
  // piece is still told by its mark.
  Handoff handoff;
  std::size_t at = bytes.find(separator);
  handoff.working_directory = to_valid_utf8(bytes.substr(0, at));
  while (at != std::string_view::npos) {
    bytes.remove_prefix(at + 1);
    at = bytes.find(separator);
    const std::string_view piece = bytes.substr(0, at);
    if (kind == kHandoffKindNul && piece.starts_with(kTokenPiece)) {
      const std::string_view token = piece.substr(kTokenPiece.size());
      if (is_activation_token(token)) handoff.activation_token = std::string(token);
      continue;
    }
    handoff.arguments.push_back(to_valid_utf8(piece));
  }
  return handoff;
}

}  // namespace tavoru::base
