#include "page_rules/download_names.h"

#include <cctype>

namespace tavoru::page_rules {
namespace {

constexpr std::string_view kLauncherSuffix = ".desktop";
constexpr std::string_view kFallbackName = "download";
// Most file systems take 255 bytes; room is left for " (999)".
constexpr std::size_t kMaxNameBytes = 240;
// A folder where every name is taken (or none can be made) ends the search.
constexpr unsigned kMaxNumbered = 999;

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  }
  return true;
}

// Cuts at a character boundary of UTF-8 text.
std::string cut_to(std::string text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (const char c : suggested) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    name += c;
  }
  const std::size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) name = kFallbackName;
  name = cut_to(std::move(name), kMaxNameBytes - 4);
  if (ends_with_ignoring_case(name, kLauncherSuffix)) name += ".txt";
  return name;
}

std::optional<std::string> free_download_name(const std::string& name,
                                              const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  for (unsigned n = 1; n <= kMaxNumbered; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tavoru::page_rules
