/*
 * Compares the built-in start page byte for byte with a copy written out here, then checks that
 * the lookup answers whatever path it is given with that same page as text/html.
 */
#include "assets/local_content.h"

#include <gtest/gtest.h>

#include <string>

namespace tavoru::assets {
namespace {

const std::string kQuote = "\"";
const std::string kCrLf = "\r\n";

TEST(LocalPage, ServedBytesAreExactlyTheStartPage) {
  const std::string expected =
      "<!doctype html><html lang=" + kQuote + "pt-BR" + kQuote + "><head><meta charset=" + kQuote + "utf-8" + kQuote +
      "><title>Tavoru</title></head>" + kCrLf + "<body style=" + kQuote +
      "margin:0;background:#0b0c0e;color:#F3F4F6;font-family:Segoe UI,sans-serif;display:grid;place-items:center;"
      "height:100vh" +
      kQuote + ">Abrindo o Tavoru\xE2\x80\xA6</body></html>" + kCrLf;
  EXPECT_EQ(start_page_html(), expected);
  // Counted in bytes: the ellipsis in the body takes three of them in UTF-8.
  EXPECT_EQ(start_page_html().size(), 260u);
  EXPECT_TRUE(start_page_html().ends_with("</html>\r\n"));
  // One line break in the middle, and it is CR LF as well.
  EXPECT_EQ(start_page_html().find('\n'), start_page_html().find("</head>\r\n") + 8);
}

TEST(LocalPage, EveryLocalPathIsAnsweredWithTheStartPage) {
  // The path has no influence on the answer, so a different case, a query, a missing slash or a
  // step to the parent folder finds the page and not an error.
  for (const char* path : {"/index.html", "/", "", "/index", "/nada", "/nada.html", "/pasta/", "/pasta/index.html",
                           "/INDEX.HTML", "index.html", "/index.html/", "/index.html?x=1", "/../index.html"}) {
    const auto asset = lookup_local_content(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->mime_type, "text/html") << path;
    EXPECT_EQ(asset->bytes, start_page_html()) << path;
  }
}

}  // namespace
}  // namespace tavoru::assets
