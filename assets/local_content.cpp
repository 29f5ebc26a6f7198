/*
 * Answers path lookups from a table whose one entry is the start page, trying a fixed list of
 * candidates in order.
 */
#include "assets/local_content.h"

#include <array>
#include <string>

#include "assets/start_page.h"

namespace tavoru::assets {

namespace {

constexpr std::string_view kIndexPath = "/index.html";
constexpr std::string_view kHtmlType = "text/html";

// The local content table: its one entry.
std::optional<std::string_view> find_entry(std::string_view path) {
  if (path == kIndexPath) return start_page_html();
  return std::nullopt;
}

}  // namespace

std::optional<platform::LocalAsset> lookup_local_content(std::string_view path) {
  const std::string requested(path);
  // For "/about" these are "/about", "/about.html", "/about/index.html" and "/index.html". The
  // last is in the table, so an unknown or empty path still gets the start page.
  const std::array<std::string, 4> candidates = {requested, requested + ".html", requested + "/index.html",
                                                 std::string(kIndexPath)};
  for (const std::string& candidate : candidates) {
    if (const auto bytes = find_entry(candidate)) return platform::LocalAsset{std::string(kHtmlType), *bytes};
  }
  // Reached only if the table loses its "/index.html" entry.
  return std::nullopt;
}

}  // namespace tavoru::assets
