/*
 * Checks a widget code and binds that check to its state file. The file object carries the parse
 * and format functions; parsing goes through is_valid_widget_code and yields the text untrimmed
 * and unchanged or nothing, and formatting hands it back as it is.
 */
#include "state/widget_code.h"

#include <algorithm>

namespace tavoru::state {
namespace {

constexpr std::size_t kMinIdentifierLength = 6;
constexpr std::size_t kMaxIdentifierLength = 128;
constexpr std::size_t kTokenLength = 32;

// Locale-free on purpose: only ASCII letters and digits count.
bool is_ascii_alphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_token_character(char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; }

std::optional<std::string> parse_widget_code(std::string_view text) {
  if (!is_valid_widget_code(text)) return std::nullopt;
  return std::string(text);
}

std::string format_widget_code(const std::string& code) { return code; }

}  // namespace

constinit const StateFile<std::string> kWidgetCodeFile{"widget.txt", parse_widget_code, std::nullopt, format_widget_code};

bool is_valid_widget_code(std::string_view text) {
  // The split is at the first dot. A second dot falls into the token, where it is not an allowed
  // character, so "abcdef.x.y" fails on that alone.
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  const auto identifier = text.substr(0, dot);
  const auto token = text.substr(dot + 1);
  return identifier.size() >= kMinIdentifierLength && identifier.size() <= kMaxIdentifierLength &&
         std::ranges::all_of(identifier, is_ascii_alphanumeric) && token.size() == kTokenLength &&
         std::ranges::all_of(token, is_token_character);
}

}  // namespace tavoru::state
