#include "base/url.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/url_host.h"
#include "base/url_percent_encoding.h"
#include "base/utf8.h"

// The basic URL parser of the WHATWG URL Standard (the 2025 edition of the
// living standard: see tests/url_differential for where older ones differ)
// for absolute input: no base URL, no state override, UTF-8 only. Each
// state of the machine below is the standard's state of the same name, its
// comments the steps it carries out; validation errors that do not fail are
// left out, since nothing here reports them. The input is first made valid
// UTF-8; every percent-encode set holds all non-ASCII code points, so the
// machine works byte by byte and a multi-byte character comes out as the
// escapes of its UTF-8 bytes.

namespace tavoru::base {
namespace {

using url_detail::append_percent_encoded;
using url_detail::ascii_lower;
using url_detail::EncodeSet;
using url_detail::is_ascii_alpha;
using url_detail::is_ascii_alphanumeric;
using url_detail::is_ascii_digit;
using url_detail::parse_host;

constexpr int kEof = -1;

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};

constexpr std::array<SpecialScheme, 6> kSpecialSchemes = {{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const SpecialScheme* find_special_scheme(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// ---------------------------------------------------------------- paths

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

bool is_single_dot_segment(std::string_view segment) { return segment == "." || iequals(segment, "%2e"); }

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || iequals(segment, ".%2e") || iequals(segment, "%2e.") || iequals(segment, "%2e%2e");
}

// ---------------------------------------------------------------- the state machine

enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

class Parser {
 public:
  explicit Parser(std::string input) : input_(std::move(input)) {}

  std::optional<Url> run() {
    for (;; ++pointer_) {
      if (!step(current())) return std::nullopt;
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
    }
    return finish();
  }

 private:
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < static_cast<std::ptrdiff_t>(input_.size()) ? static_cast<unsigned char>(input_[i]) : kEof;
  }
  int current() const { return at(pointer_); }
  bool remaining_starts_with(char c) const { return at(pointer_ + 1) == c; }

  bool special() const { return special_ != nullptr; }
  bool is_slash(int c) const { return c == '/' || (special() && c == '\\'); }
  bool ends_authority(int c) const { return c == kEof || c == '?' || c == '#' || is_slash(c); }

  // "shorten a url's path": never past a file URL's drive letter.
  void shorten_path() {
    if (path_.empty()) return;
    if (url_.scheme == "file" && path_.size() == 1 && is_normalized_windows_drive_letter(path_[0])) return;
    path_.pop_back();
  }

  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = find_special_scheme(url_.scheme);
  }

  // Runs one step of the machine on `c`; false means failure.
  bool step(int c) {
    switch (state_) {
      case State::SchemeStart:
        // "scheme start state" 1: an ASCII alpha, lowercased, starts the
        // scheme. 2: anything else would need a base URL, so fails.
        if (!is_ascii_alpha(c)) return false;
        buffer_ += ascii_lower(static_cast<char>(c));
        state_ = State::Scheme;
        return true;

      case State::Scheme:
        // "scheme state" 1: alphanumerics, "+", "-" and ".", lowercased.
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer_ += ascii_lower(static_cast<char>(c));
          return true;
        }
        // 3: anything but ":" would need a base URL.
        if (c != ':') return false;
        // 2.5: set url's scheme to buffer, then 2.6-2.9: file, special,
        // "/" (path or authority) or else an opaque path.
        set_scheme(std::exchange(buffer_, {}));
        if (url_.scheme == "file") {
          state_ = State::File;
        } else if (special()) {
          state_ = State::SpecialAuthoritySlashes;
        } else if (remaining_starts_with('/')) {
          state_ = State::PathOrAuthority;
          ++pointer_;
        } else {
          opaque_path_ = std::string{};
          state_ = State::OpaquePath;
        }
        return true;

      case State::SpecialAuthoritySlashes:
        // "special authority slashes state" 1: "//" is skipped; 2: otherwise
        // the pointer goes back by one.
        state_ = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && remaining_starts_with('/')) {
          ++pointer_;
        } else {
          --pointer_;
        }
        return true;

      case State::SpecialAuthorityIgnoreSlashes:
        // "special authority ignore slashes state" 1: the first code point
        // other than "/" or "\\" starts the authority; 2: the rest are skipped.
        if (c != '/' && c != '\\') {
          state_ = State::Authority;
          --pointer_;
        }
        return true;

      case State::PathOrAuthority:
        // "path or authority state" 1: "/" starts an authority; 2: else a path.
        if (c == '/') {
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::Authority:
        return authority_step(c);

      case State::Host:
        return host_step(c);

      case State::Port:
        return port_step(c);

      case State::File:
        // "file state" 1-2: scheme "file", host the empty host; 3: a slash
        // leads on to the file slash state; 4 (no base): else a path.
        set_scheme("file");
        url_.host = std::string{};
        if (c == '/' || c == '\\') {
          state_ = State::FileSlash;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::FileSlash:
        // "file slash state" 1: a second slash leads to the file host state;
        // 2 (no base): else a path.
        if (c == '/' || c == '\\') {
          state_ = State::FileHost;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::FileHost:
        return file_host_step(c);

      case State::PathStart:
        // "path start state" 1: special URLs go to the path state, a slash
        // skipped; 2-3 (no state override): "?" and "#" start query and
        // fragment; 4: else a path, its leading "/" skipped.
        if (special()) {
          state_ = State::Path;
          if (c != '/' && c != '\\') --pointer_;
        } else if (c == '?') {
          url_.query = std::string{};
          state_ = State::Query;
        } else if (c == '#') {
          url_.fragment = std::string{};
          state_ = State::Fragment;
        } else if (c != kEof) {
          state_ = State::Path;
          if (c != '/') --pointer_;
        }
        return true;

      case State::Path:
        path_step(c);
        return true;

      case State::OpaquePath:
        // "opaque path state" 1-2: "?" and "#" start query and fragment;
        // 3: U+0020 is "%20" before them (the 2025 edition; earlier ones
        // kept the space and stripped it from a path with neither); 4: else
        // C0-control percent-encoded onto the path.
        if (c == '?') {
          url_.query = std::string{};
          state_ = State::Query;
        } else if (c == '#') {
          url_.fragment = std::string{};
          state_ = State::Fragment;
        } else if (c == ' ') {
          // Encoded only right before a query or fragment: without them it
          // would be trailing space, which parsing the href again strips.
          const int next = at(pointer_ + 1);
          *opaque_path_ += (next == '?' || next == '#') ? "%20" : " ";
        } else if (c != kEof) {
          append_percent_encoded(*opaque_path_, static_cast<unsigned char>(c), EncodeSet::C0Control);
        }
        return true;

      case State::Query:
        // "query state" (UTF-8 only): 3: "#" starts the fragment; 4: else
        // percent-encoded with the special-query or query set.
        if (c == '#') {
          url_.fragment = std::string{};
          state_ = State::Fragment;
        } else if (c != kEof) {
          append_percent_encoded(*url_.query, static_cast<unsigned char>(c), special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
        }
        return true;

      case State::Fragment:
        // "fragment state" 1: percent-encoded with the fragment set.
        if (c != kEof) append_percent_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
        return true;
    }
    return false;
  }

  // "authority state".
  bool authority_step(int c) {
    // 1: "@" ends the credentials. 1.2: a second "@" is kept as "%40";
    // 1.4: the buffer goes to username until its first ":", then password,
    // userinfo-percent-encoded.
    if (c == '@') {
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char byte : buffer_) {
        if (byte == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username, static_cast<unsigned char>(byte),
                       EncodeSet::Userinfo);
      }
      buffer_.clear();
    } else if (ends_authority(c)) {
      // 2.1: credentials without a host fail; 2.2: the pointer goes back to
      // the buffer's start, which the host state reads again.
      if (at_sign_seen_ && buffer_.empty()) return false;
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::Host;
    } else {
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  // "host state" (no state override; the file scheme has its own state).
  bool host_step(int c) {
    // 2: ":" outside brackets ends the host and starts the port; an empty
    // host fails (2.2).
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return false;
      url_.host = parse_host(buffer_, !special());
      if (!url_.host) return false;
      buffer_.clear();
      state_ = State::Port;
    } else if (ends_authority(c)) {
      // 3: the end of the authority; a special URL's empty host fails (3.1).
      --pointer_;
      if (special() && buffer_.empty()) return false;
      url_.host = parse_host(buffer_, !special());
      if (!url_.host) return false;
      buffer_.clear();
      state_ = State::PathStart;
    } else {
      // 4: brackets are tracked, so an IPv6 address's ":" is not a port.
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  // "port state".
  bool port_step(int c) {
    // 1: digits are buffered.
    if (is_ascii_digit(c)) {
      buffer_ += static_cast<char>(c);
      return true;
    }
    // 3: anything else that does not end the authority fails.
    if (!ends_authority(c)) return false;
    // 2.1: a port above 65535 fails; 2.2: the scheme's default port is no
    // port.
    if (!buffer_.empty()) {
      std::uint32_t port = 0;
      for (char digit : buffer_) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
        if (port > 65535) return false;
      }
      if (!special() || special_->default_port != port) url_.port = static_cast<std::uint16_t>(port);
      buffer_.clear();
    }
    state_ = State::PathStart;
    --pointer_;
    return true;
  }

  // "file host state".
  bool file_host_step(int c) {
    // 2: code points up to the end of the host are buffered.
    if (!(c == kEof || c == '/' || c == '\\' || c == '?' || c == '#')) {
      buffer_ += static_cast<char>(c);
      return true;
    }
    --pointer_;
    // 1.2: "file://C:/" names a drive, not a host: the buffer becomes the
    // first path segment.
    if (is_windows_drive_letter(buffer_)) {
      state_ = State::Path;
    } else if (buffer_.empty()) {
      // 1.3: an empty buffer is the empty host.
      url_.host = std::string{};
      state_ = State::PathStart;
    } else {
      // 1.4: host parsing (special), "localhost" becoming the empty host.
      auto host = parse_host(buffer_, false);
      if (!host) return false;
      if (*host == "localhost") host->clear();
      url_.host = std::move(host);
      buffer_.clear();
      state_ = State::PathStart;
    }
    return true;
  }

  // "path state".
  void path_step(int c) {
    // 2: other code points are path-percent-encoded into the buffer.
    if (!(c == kEof || is_slash(c) || c == '?' || c == '#')) {
      append_percent_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::Path);
      return;
    }
    // 1.2: a double-dot segment shortens the path (and leaves an empty
    // segment unless a slash follows); 1.3: a single-dot one adds nothing
    // but that; 1.4: any other segment is appended, a first Windows drive
    // letter of a file URL normalized to "X:".
    const bool slash = is_slash(c);
    if (is_double_dot_segment(buffer_)) {
      shorten_path();
      if (!slash) path_.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) path_.emplace_back();
    } else {
      if (url_.scheme == "file" && path_.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      path_.push_back(buffer_);
    }
    // 1.5-1.7: the buffer empties; "?" and "#" start query and fragment.
    buffer_.clear();
    if (c == '?') {
      url_.query = std::string{};
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment = std::string{};
      state_ = State::Fragment;
    }
  }

  Url finish() {
    if (opaque_path_) {
      url_.path = std::move(*opaque_path_);
      url_.opaque_path = true;
    } else {
      for (const auto& segment : path_) url_.path += "/" + segment;
    }
    return std::move(url_);
  }

  std::string input_;
  std::ptrdiff_t pointer_ = 0;
  State state_ = State::SchemeStart;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  const SpecialScheme* special_ = nullptr;
  std::vector<std::string> path_;
  std::optional<std::string> opaque_path_;
  Url url_;
};

bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_ascii_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool Url::is_special() const { return find_special_scheme(scheme) != nullptr; }

std::optional<std::uint16_t> Url::effective_port() const {
  if (port) return port;
  const auto* special = find_special_scheme(scheme);
  return special ? special->default_port : std::nullopt;
}

// "URL serializer" (fragment included).
std::string Url::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) {
      out += ':';
      out += std::to_string(*port);
    }
  } else if (!opaque_path && path.starts_with("//")) {
    // Keeps an empty first segment from reading as an authority next time.
    out += "/.";
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

// "origin" of a URL, then its ASCII serialization.
std::string Url::origin() const {
  if (scheme == "blob") {
    const auto inner = parse_url(path);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  if (!is_special() || scheme == "file") return "null";
  std::string out = scheme + "://" + *host;
  if (port) {
    out += ':';
    out += std::to_string(*port);
  }
  return out;
}

// "basic URL parser", steps 1-3 around the state machine: leading and
// trailing C0 controls and spaces go, then every ASCII tab or newline.
std::optional<Url> parse_url(std::string_view input) {
  std::string text = to_valid_utf8(input);
  const auto first = std::find_if_not(text.begin(), text.end(), is_c0_control_or_space);
  const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), is_c0_control_or_space).base();
  text = std::string(first, last);
  std::erase_if(text, is_ascii_tab_or_newline);
  return Parser(std::move(text)).run();
}

}  // namespace tavoru::base
