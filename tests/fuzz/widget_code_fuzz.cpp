// The widget code check on arbitrary text: an accepted code has the shape
// identifier "." token, and a code built to that shape from the input is
// accepted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/widget_code.h"

namespace {

constexpr std::string_view kIdentifierAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool in(std::string_view alphabet, char c) { return alphabet.find(c) != std::string_view::npos; }

void check_accepted_shape(std::string_view code) {
  if (code.size() < 6 + 1 + 32 || code.size() > 128 + 1 + 32) std::abort();
  const std::size_t dot = code.size() - 33;
  if (code[dot] != '.') std::abort();
  const std::string_view identifier = code.substr(0, dot);
  const std::string_view token = code.substr(dot + 1);
  if (!std::all_of(identifier.begin(), identifier.end(), [](char c) { return in(kIdentifierAlphabet, c); })) {
    std::abort();
  }
  if (!std::all_of(token.begin(), token.end(), [](char c) { return in(kTokenAlphabet, c); })) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (tavoru::state::is_valid_widget_code(text)) check_accepted_shape(text);

  // An identifier of 6 to 128 characters and a 32-character token, both
  // drawn from the input's bytes.
  if (size == 0) return 0;
  const std::size_t identifier_length = 6 + data[0] % 123;
  std::string code;
  for (std::size_t i = 0; i < identifier_length; ++i) {
    code += kIdentifierAlphabet[data[(i + 1) % size] % kIdentifierAlphabet.size()];
  }
  code += '.';
  for (std::size_t i = 0; i < 32; ++i) code += kTokenAlphabet[data[(i + 7) % size] % kTokenAlphabet.size()];
  if (!tavoru::state::is_valid_widget_code(code)) std::abort();
  // One character too many on either side is refused.
  if (tavoru::state::is_valid_widget_code(code + "A")) std::abort();
  if (identifier_length == 128 && tavoru::state::is_valid_widget_code("A" + code)) std::abort();
  return 0;
}
