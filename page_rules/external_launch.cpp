/*
 * Limits how often pages can start other programs, and takes attachment fields out of mailto:
 * addresses. GestureLimit::admit checks a request's gesture and its rate. without_mail_attachments
 * splits an address at its fragment, query and ampersands, drops what is_refused_field turns down
 * and joins the rest. Names are decoded only to be judged, so kept fields stay percent-encoded as
 * they came.
 */
#include "page_rules/external_launch.h"

#include <cctype>
#include <optional>

namespace tavoru::page_rules {
namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The field name as a mail program reads it: percent-decoded.
std::string field_name(std::string_view field) {
  const std::string_view name = field.substr(0, field.find('='));
  std::string decoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Both digits must lie within the name, so a cut-off "%6" stays as it is. "%61ttach" gives 6 *
    // 16 + 1 = 97, the letter a, and so reads "attach".
    if (name[i] == '%' && i + 2 < name.size()) {
      const auto high = hex_value(name[i + 1]);
      const auto low = hex_value(name[i + 2]);
      if (high && low) {
        decoded += static_cast<char>(*high * 16 + *low);
        i += 2;
        continue;
      }
    }
    decoded += name[i];
  }
  return decoded;
}

std::string trimmed_lower_case(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Mail programs differ in how they read a name that is not plain: one may
// cut it at a NUL, trim it or fold its case and so find "attach" where
// the check above did not. Only names already in that form pass.
bool is_refused_field(std::string_view field) {
  const std::string name = field_name(field);
  // "Attach" and "attach%20" both differ from their trimmed lower-case form; so does "Subject",
  // which is dropped as well.
  if (name.find('\0') != std::string::npos || name != trimmed_lower_case(name)) return true;
  return name == "attach" || name == "attachment";
}

bool is_mailto(std::string_view url) {
  constexpr std::string_view kScheme = "mailto:";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

bool GestureLimit::admit(const platform::UserGesture& gesture, Clock::time_point now) {
  // The rate is asked last, so a missing or repeated gesture never reaches it. last_ changes only
  // on success, so a gesture the rate turned away does not count as spent.
  if (!gesture || gesture == last_ || !admitted_.admit(now)) return false;
  last_ = gesture;
  return true;
}

std::string without_mail_attachments(std::string_view url) {
  if (!is_mailto(url)) return std::string(url);
  // The fragment comes off first: a question mark after the # starts no query.
  const std::size_t fragment_at = url.find('#');
  const std::string_view fragment = fragment_at == std::string_view::npos ? "" : url.substr(fragment_at);
  const std::string_view before_fragment = url.substr(0, fragment_at);
  const std::size_t query_at = before_fragment.find('?');
  if (query_at == std::string_view::npos) return std::string(url);

  std::string kept;
  std::string_view query = before_fragment.substr(query_at + 1);
  while (true) {
    const std::size_t end = query.find('&');
    const std::string_view field = query.substr(0, end);
    // Empty fields go too: "subject=a&&attach=b&body=c" becomes "subject=a&body=c".
    if (!field.empty() && !is_refused_field(field)) {
      kept += kept.empty() ? "" : "&";
      kept += field;
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  std::string result(before_fragment.substr(0, query_at));
  // With no field kept, the question mark goes as well.
  if (!kept.empty()) result += "?" + kept;
  return result + std::string(fragment);
}

}  // namespace tavoru::page_rules
