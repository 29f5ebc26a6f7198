#include "base/uts46/to_ascii.h"

#include <idn2.h>

#include <memory>

namespace tavoru::base::uts46 {

// UTS #46 ToASCII with Transitional_Processing false and UseSTD3ASCIIRules
// false (no IDN2_USE_STD3_ASCII_RULES). libidn2 checks joiners and bidi
// rules and refuses an "xn--" label that is not valid Punycode. It is
// stricter than UTS #46 where it applies IDNA2008 to Unicode labels: code
// points IDNA2008 disallows (emoji, symbols) fail, and so does "--" in the
// third and fourth places (CheckHyphens is not optional there). Its round
// trip of A-labels would carry the first of these to "xn--" labels too, so
// it is left out: an "xn--" label is checked as Punycode only.
namespace {

std::optional<std::string> idn2_to_ascii(std::string_view domain) {
  const std::string terminated(domain);
  char* output = nullptr;
  const int status = idn2_to_ascii_8z(terminated.c_str(), &output,
                                      IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL | IDN2_NO_ALABEL_ROUNDTRIP);
  const std::unique_ptr<char, decltype(&idn2_free)> owned(output, &idn2_free);
  if (status != IDN2_OK || output == nullptr) return std::nullopt;
  return std::string(output);
}

}  // namespace

std::optional<std::string> to_ascii(std::string_view domain) {
  auto result = idn2_to_ascii(domain);
  if (!result || *result == domain) return result;
  // libidn2 writes A-labels that hold ASCII punctuation ("a_b\u00FC" gives
  // "xn--a_b-joa") and then refuses them as Punycode; such a host could not
  // be parsed again from its own serialization, so it fails here.
  if (idn2_to_ascii(*result) != result) return std::nullopt;
  return result;
}

}  // namespace tavoru::base::uts46
