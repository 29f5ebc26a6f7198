#include "base/handoff.h"

#include "base/utf8.h"

namespace tavoru::base {

InstanceNames instance_names(std::string_view identifier) {
  const std::string base(identifier);
  return InstanceNames{base + "-sim", base + "-sic", base + "-siw"};
}

std::string encode_handoff_payload(std::string_view working_directory, const std::vector<std::string>& arguments) {
  std::string payload = to_valid_utf8(working_directory);
  for (const std::string& argument : arguments) {
    payload += '\0';
    payload += to_valid_utf8(argument);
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
  // Separators are ASCII, so repairing the text first cannot merge or split
  // pieces.
  const std::string text = to_valid_utf8(bytes);

  Handoff handoff;
  std::string_view rest = text;
  std::size_t at = rest.find(separator);
  handoff.working_directory = std::string(rest.substr(0, at));
  while (at != std::string_view::npos) {
    rest.remove_prefix(at + 1);
    at = rest.find(separator);
    handoff.arguments.emplace_back(rest.substr(0, at));
  }
  return handoff;
}

}  // namespace tavoru::base
