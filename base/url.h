#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavoru::base {

// An absolute URL as the WHATWG URL Standard parses it (no base URL).
struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialized host; absent for e.g. "mailto:"
  std::optional<std::uint16_t> port;  // absent when default or not given
  std::string path;                   // serialized path ("/a/b", or the opaque path)
  bool opaque_path = false;           // e.g. "mailto:" and "data:" URLs: the path is one string
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  bool is_special() const;
  std::string href() const;
  // "scheme://host[:port]" for http(s)/ws(s)/ftp; "null" otherwise.
  std::string origin() const;
  // The port, or the scheme's default port when none was given.
  std::optional<std::uint16_t> effective_port() const;
};

std::optional<Url> parse_url(std::string_view input);

}  // namespace tavoru::base
