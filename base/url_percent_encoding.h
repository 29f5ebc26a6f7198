#pragma once

// Code-point classes and percent-encoding, as the URL Standard's parser and
// host parser use them. Internal to the URL parser.

#include <string>
#include <string_view>

namespace tavoru::base::url_detail {

// The standard's percent-encode sets, each a superset of the one before
// (the special-query set aside, which adds to the query set).
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// "UTF-8 percent-encode" one byte of valid UTF-8 input: every set holds all
// bytes above 0x7E, so a code point comes out as its bytes' escapes.
void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);

// "percent-decode" a string into bytes.
std::string percent_decode(std::string_view input);

bool is_ascii_alpha(int c);
bool is_ascii_digit(int c);
bool is_ascii_hex_digit(int c);
bool is_ascii_alphanumeric(int c);
char ascii_lower(char c);
int hex_value(int c);

bool is_forbidden_host_code_point(char c);
bool is_forbidden_domain_code_point(char c);

}  // namespace tavoru::base::url_detail
