#include "base/url.h"

#include <gtest/gtest.h>

#include <string>

#include "base/service_config.h"

namespace tavoru::base {
namespace {

using namespace std::string_literals;

struct HrefCase {
  std::string input;
  std::string href;  // empty: the input must fail
};

void expect_hrefs(const std::vector<HrefCase>& cases) {
  for (const auto& c : cases) {
    const auto url = parse_url(c.input);
    if (c.href.empty()) {
      EXPECT_FALSE(url) << testing::PrintToString(c.input) << " gave " << (url ? url->href() : "");
      continue;
    }
    ASSERT_TRUE(url) << testing::PrintToString(c.input);
    EXPECT_EQ(url->href(), c.href) << testing::PrintToString(c.input);
    // Serializing is stable: the href parses to itself.
    const auto again = parse_url(url->href());
    ASSERT_TRUE(again) << c.href;
    EXPECT_EQ(again->href(), c.href);
  }
}

TEST(Url, SchemesSlashesAndDotSegments) {
  expect_hrefs({
      {"https:example.org", "https://example.org/"},
      {"https://////example.com///", "https://example.com///"},
      {"https://example.com/././foo", "https://example.com/foo"},
      {"https://example.com/../a", "https://example.com/a"},
      {"https://EXAMPLE.com/../x", "https://example.com/x"},
      {"HTTPS://EXAMPLE.COM/A", "https://example.com/A"},
      {"https://example.org//", "https://example.org//"},
      {"https://example.com", "https://example.com/"},
      {"https://example.com/a/./b/../c", "https://example.com/a/c"},
      {"https://example.com/a/b/..", "https://example.com/a/"},
      {"https://example.com/a/b/.", "https://example.com/a/b/"},
      {"https://example.com/%2e%2e/x", "https://example.com/x"},
      {"https://example.com/a/%2E./b", "https://example.com/b"},
      {"https://example.com/a/.%2e/b", "https://example.com/b"},
      {"https://example.com/a/%2e/b", "https://example.com/a/b"},
      {"https://example.com/a/%2e%2", "https://example.com/a/%2e%2"},
      {"https://example.com/a/...", "https://example.com/a/..."},
      {"https://example.com\\a\\..\\b", "https://example.com/b"},
      {"https:\\\\example.com\\a", "https://example.com/a"},
      {"hello:world", "hello:world"},
      {"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/"},
      {"non-spec:/.//p", "non-spec:/.//p"},
      {"non-spec:/..//p", "non-spec:/.//p"},
      {"sc://host/a\\b", "sc://host/a\\b"},
      {"sc:/a/../b", "sc:/b"},
      {"example", ""},
      {"/relative", ""},
      {"1http://example.com", ""},
      {"ht tp://example.com", ""},
      {"", ""},
      {"https:", ""},
      {"https://", ""},
      {"https:///", ""},
  });
}

TEST(Url, ControlCharactersAroundAndInside) {
  expect_hrefs({
      {" \x01https://example.com/ \x1F", "https://example.com/"},
      {"\t\nhttps://example.com/\r\n", "https://example.com/"},
      {"ht\ttp://ex\nample.com/a\rb", "http://example.com/ab"},
      {"https://example.com/a\x00z"s, "https://example.com/a%00z"},
      {"https://example.com/a\x7Fz", "https://example.com/a%7Fz"},
      {"https://example.com/ a ", "https://example.com/%20a"},
  });
}

TEST(Url, PercentEncodingByComponent) {
  expect_hrefs({
      {"https://example.org/foo bar", "https://example.org/foo%20bar"},
      {"https://example.com/[]?[]#[]", "https://example.com/[]?[]#[]"},
      {"https://example/%?%#%", "https://example/%?%#%"},
      {"https://example/%25?%25#%25", "https://example/%25?%25#%25"},
      {"https://e/\"<>`{}^|", "https://e/%22%3C%3E%60%7B%7D%5E|"},
      {"https://e/?\"<>`{}'", "https://e/?%22%3C%3E`{}%27"},
      {"sc://e/?'", "sc://e/?'"},
      {"https://e/#\"<>`{} #", "https://e/#%22%3C%3E%60{}%20#"},
      {"https://e/a b?c d#e f", "https://e/a%20b?c%20d#e%20f"},
      {"https://e/\xC3\xA7?\xC3\xA7#\xC3\xA7", "https://e/%C3%A7?%C3%A7#%C3%A7"},
      {"https://e/\xE2\x80\xA6", "https://e/%E2%80%A6"},
      {"https://e/\xFF", "https://e/%EF%BF%BD"},
      {"https://e/a?b?c", "https://e/a?b?c"},
      {"https://e/a#b#c", "https://e/a#b#c"},
      {"https://e/?", "https://e/?"},
      {"https://e/#", "https://e/#"},
  });
}

TEST(Url, OpaquePaths) {
  expect_hrefs({
      {"mailto:ana@example.com", "mailto:ana@example.com"},
      {"mailto:Ana <ana@example.com>", "mailto:Ana <ana@example.com>"},
      {"tel:+55 11 5555-0100", "tel:+55 11 5555-0100"},
      {"data:text/plain,a b", "data:text/plain,a b"},
      {"data:,a #f", "data:,a%20#f"},
      {"data:,a ?q", "data:,a%20?q"},
      {"data:,\xC3\xA7\x01z", "data:,%C3%A7%01z"},
      {"data:,a/../b", "data:,a/../b"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"about:blank", "about:blank"},
  });
  const auto url = parse_url("mailto:ana@example.com?subject=oi");
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->opaque_path);
  EXPECT_FALSE(url->host);
  EXPECT_EQ(url->path, "ana@example.com");
  EXPECT_EQ(url->query, "subject=oi");
}

TEST(Url, Hosts) {
  expect_hrefs({
      {"https://ex ample.org/", ""},
      {"https://ex%20ample.org/", ""},
      {"https://ex%41mple.org/", "https://example.org/"},
      {"https://example.com./", "https://example.com./"},
      {"https://xn--ls8h.la/", "https://xn--ls8h.la/"},
      {"https://a<b/", ""},
      {"https://a^b/", ""},
      {"https://a|b/", ""},
      {"https://a%/", ""},
      {"https://%/", ""},
      {"https://[www.example.com]/", ""},
      {"https://127.0.0.1/", "https://127.0.0.1/"},
      {"https://0x7F.1/", "https://127.0.0.1/"},
      {"https://0x7F000001/", "https://127.0.0.1/"},
      {"https://0177.0.0.1/", "https://127.0.0.1/"},
      {"https://4294967295/", "https://255.255.255.255/"},
      {"https://1.2.3.4./", "https://1.2.3.4/"},
      {"https://0x/", "https://0.0.0.0/"},
      {"https://4294967296/", ""},
      {"https://256.0.0.1/", ""},
      {"https://1.2.3.4.5/", ""},
      {"https://1..2/", ""},
      {"https://09.0.0.1/", ""},
      {"https://foo.09/", ""},
      {"https://foo.0x/", ""},
      {"https://foo.1a/", "https://foo.1a/"},
      {"https://1.2.3.04a/", "https://1.2.3.04a/"},
      {"https://[0:0::1]/", "https://[::1]/"},
      {"https://[::]/", "https://[::]/"},
      {"https://[1:0:0:2::3:0]/", "https://[1::2:0:0:3:0]/"},
      {"https://[0:0:0:0:0:0:13.1.68.3]/", "https://[::d01:4403]/"},
      {"https://[::127.0.0.1]/", "https://[::7f00:1]/"},
      {"https://[2001:DB8::1]:8443/", "https://[2001:db8::1]:8443/"},
      {"https://[1:2:3:4:5:6:7:8]/", "https://[1:2:3:4:5:6:7:8]/"},
      {"https://[1:2:3:4:5:6:7:8:9]/", ""},
      {"https://[1::2::3]/", ""},
      {"https://[:1]/", ""},
      {"https://[1:]/", ""},
      {"https://[12345::]/", ""},
      {"https://[::1.2.3]/", ""},
      {"https://[::1.2.3.4.5]/", ""},
      {"https://[::01.2.3.4]/", ""},
      {"https://[::256.2.3.4]/", ""},
      {"https://[1:2:3:4:5:6:7:1.2.3.4]/", ""},
      {"https://[::1/", ""},
      {"https://[]/", ""},
      {"sc://\xC3\xB1/", "sc://%C3%B1/"},
      {"sc://a%b/", "sc://a%b/"},
      {"sc://a b/", ""},
      {"sc://[::1]/", "sc://[::1]/"},
      {"sc:///p", "sc:///p"},
      {"sc://", "sc://"},
  });
}

// Internationalised hosts take their "xn--" form; an "xn--" label must be
// valid Punycode; what maps to nothing or to a forbidden code point fails.
TEST(Url, HostsBeyondAscii) {
  expect_hrefs({
      {"https://fa\xC3\x9F.example/", "https://xn--fa-hia.example/"},
      {"https://B\xC3\xBC" "cher.example:8443/a", "https://xn--bcher-kva.example:8443/a"},
      {"https://%C3%A7.example/", "https://xn--7ca.example/"},
      {"https://\xEF\xBC\xA1.com/", "https://a.com/"},
      {"https://XN--BCHER-KVA.example/", "https://xn--bcher-kva.example/"},
      {"https://\xE3\x81\xA6\xE3\x81\x99\xE3\x81\xA8\xE3\x80\x82jp/", "https://xn--88jzah.jp/"},
      {"https://%FF.example/", ""},
      {"https://xn--a.example/", ""},
      {"https://xn--.example/", ""},
      {"https://%C2%AD/", ""},
      {"wss://\xD2\xAD`/", ""},
      {"https://a\xEF\xBC\x8F" "b/", ""},
      {"https://\xEF\xBC\x85\xEF\xBC\x94\xEF\xBC\x91.com/", ""},
  });
}

TEST(Url, PortsAndCredentials) {
  expect_hrefs({
      {"https://example.com:443/", "https://example.com/"},
      {"https://example.com:0443/", "https://example.com/"},
      {"http://example.com:80/", "http://example.com/"},
      {"http://example.com:443/", "http://example.com:443/"},
      {"ws://example.com:80/", "ws://example.com/"},
      {"wss://example.com:443/", "wss://example.com/"},
      {"ftp://example.com:21/", "ftp://example.com/"},
      {"sc://example.com:80/", "sc://example.com:80/"},
      {"https://example.com:8443", "https://example.com:8443/"},
      {"https://example.com:/", "https://example.com/"},
      {"https://example.com:65535/", "https://example.com:65535/"},
      {"https://example.com:65536/", ""},
      {"https://example.com:99999999999999999999/", ""},
      {"https://example.com:demo", ""},
      {"https://example.com:8a/", ""},
      {"https://:443/", ""},
      {"https://user:password@example.org/", "https://user:password@example.org/"},
      {"https://user@example.org", "https://user@example.org/"},
      {"https://:pw@example.org/", "https://:pw@example.org/"},
      {"https://:@example.org/", "https://example.org/"},
      {"https://a b:c@d@example.org/", "https://a%20b:c%40d@example.org/"},
      {"https://u:p:q@example.org/", "https://u:p%3Aq@example.org/"},
      {"https://\xC3\xA7@example.org/", "https://%C3%A7@example.org/"},
      {"https://@example.org/", "https://example.org/"},
      {"https://user@/", ""},
      {"sc://@/", ""},
      {"https://user:pass@:8080/", ""},
  });
}

TEST(Url, FileUrls) {
  expect_hrefs({
      {"file:///C|/demo", "file:///C:/demo"},
      {"file://loc%61lhost/", "file:///"},
      {"file://localhost/etc", "file:///etc"},
      {"file://host/share/x", "file://host/share/x"},
      {"file:///a/../../b", "file:///b"},
      {"file:///C:/../..", "file:///C:/"},
      {"file:c:\\x", "file:///c:/x"},
      {"FILE:/x", "file:///x"},
      {"file:", "file:///"},
      {"file://C:/x", "file:///C:/x"},
  });
}

TEST(Url, FieldsAndOrigin) {
  const auto url = parse_url("HTTPS://ana:segredo@[::1]:8443/a/b?c=d#e");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "ana");
  EXPECT_EQ(url->password, "segredo");
  EXPECT_EQ(url->host, "[::1]");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_FALSE(url->opaque_path);
  EXPECT_EQ(url->query, "c=d");
  EXPECT_EQ(url->fragment, "e");
  EXPECT_TRUE(url->is_special());

  const struct Case {
    const char* input;
    const char* origin;
    std::optional<std::uint16_t> effective_port;
  } cases[] = {
      {"https://example.com:443/x?y#z", "https://example.com", 443},
      {"https://u:p@example.com:8443/x", "https://example.com:8443", 8443},
      {"http://[::1]:8080/", "http://[::1]:8080", 8080},
      {"http://example.com/", "http://example.com", 80},
      {"ws://example.com/", "ws://example.com", 80},
      {"ftp://example.com/", "ftp://example.com", 21},
      {"blob:https://example.com:8443/uuid", "https://example.com:8443", std::nullopt},
      {"blob:ftp://example.com/", "null", std::nullopt},
      {"blob:invalid", "null", std::nullopt},
      {"file:///etc", "null", std::nullopt},
      {"data:,x", "null", std::nullopt},
      {"sc://example.com:80/", "null", 80},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_url(c.input);
    ASSERT_TRUE(parsed) << c.input;
    EXPECT_EQ(parsed->origin(), c.origin) << c.input;
    EXPECT_EQ(parsed->effective_port(), c.effective_port) << c.input;
  }
}

// A page's path joined to the service's origin stays on the service: the
// parser may encode and normalise the path but never moves the host.
TEST(Url, PathsJoinedToTheServiceOrigin) {
  const std::string origin(kServiceOrigin);
  const struct Case {
    std::string path;
    std::string href_after_origin;
  } cases[] = {
      {"/", "/"},
      {"/a b", "/a%20b"},
      {"/\xC3\xA7", "/%C3%A7"},
      {"/x?q=a b#f g", "/x?q=a%20b#f%20g"},
      {"/x?q='\xC3\xA7'", "/x?q=%27%C3%A7%27"},
      {"/a/./b/../c", "/a/c"},
      {"/../../etc", "/etc"},
      {"/%2e%2e", "/"},
      {"/%2e%2e/x", "/x"},
      {"/\\evil", "//evil"},
      {"/\\\\evil.example/x", "///evil.example/x"},
      {"/a\tb\nc\rd", "/abcd"},
      {"/mesa/?t=abc", "/mesa/?t=abc"},
      {"/@evil.example", "/@evil.example"},
      {"/a//b", "/a//b"},
  };
  const auto service = parse_url(origin);
  ASSERT_TRUE(service);
  for (const auto& c : cases) {
    const auto url = parse_url(origin + c.path);
    ASSERT_TRUE(url) << testing::PrintToString(c.path);
    EXPECT_EQ(url->href(), origin + c.href_after_origin) << testing::PrintToString(c.path);
    EXPECT_EQ(url->origin(), service->origin()) << testing::PrintToString(c.path);
  }
}

}  // namespace
}  // namespace tavoru::base
