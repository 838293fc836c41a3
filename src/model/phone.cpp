/*
 * Turns a phone number as typed into bare digits, decides whether it already names a country, and
 * builds the chat link from the outcome. The digit functions and the international test share
 * asciiDigits, so they agree on what a digit is. The test needs the raw text: phoneDigits drops
 * the "+" and the leading "00" that it looks for, so its output must not be passed there. No
 * function keeps state between calls.
 */
#include "model/phone.h"

#include <array>
#include <utility>

#include <boost/url/encode.hpp>
#include <boost/url/grammar/lut_chars.hpp>
#include <boost/url/url.hpp>
#include <unicode/locid.h>

#include "model/text_units.h"
#include "model/unicode_text.h"

namespace dz::model {

namespace {

// Calling codes by region; every other region has none.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kDialCodes{{
    {"PS", "970"},
    {"IL", "972"},
    {"JO", "962"},
    {"EG", "20"},
    {"SA", "966"},
    {"US", "1"},
}};

// What a URL query may carry unencoded, less "&", "+", "=" and "?", which would otherwise be
// read as separators or a blank by the receiving side.
constexpr boost::urls::grammar::lut_chars kMessageChars(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!$'()*,-./:;@_~");

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr cuts the length to what is there, so a text shorter than the prefix simply compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// The characters that are a single ASCII digit; a digit carrying a combining mark is another
// character and does not count.
std::string asciiDigits(std::string_view phone) {
  std::string digits;
  for (std::string_view character : graphemeClusters(phone)) {
    if (character.size() == 1 && character[0] >= '0' && character[0] <= '9') {
      digits += character[0];
    }
  }
  return digits;
}

std::string regionOf(std::string_view localeIdentifier) {
  // The view need not end in a NUL, so ICU gets a copied string; a locale without a region gives
  // an empty country, which matches no table entry.
  const icu::Locale locale(std::string(localeIdentifier).c_str());
  return locale.getCountry();
}

}  // namespace

std::string phoneDigits(std::string_view phone) {
  std::string digits = asciiDigits(phone);
  if (startsWith(digits, "00")) digits.erase(0, 2);
  return digits;
}

bool isInternationalNumber(std::string_view phone) {
  const std::string trimmed = trimWhitespaceAndNewlines(phone);
  const std::vector<std::string_view> characters = graphemeClusters(trimmed);
  if (!characters.empty() && characters.front() == "+") return true;
  // Uses asciiDigits because phoneDigits has already removed the "00"; "(00) 970" counts, as the
  // brackets are gone before the comparison.
  return startsWith(asciiDigits(phone), "00");
}

std::optional<std::string> dialCode(std::string_view localeIdentifier) {
  const std::string region = regionOf(localeIdentifier);
  for (const auto& [code, dial] : kDialCodes) {
    if (region == code) return std::string(dial);
  }
  return std::nullopt;
}

std::string internationalPhoneDigits(std::string_view phone,
                                     const std::optional<std::string>& callingCode) {
  std::string digits = phoneDigits(phone);
  if (isInternationalNumber(phone) || !callingCode) return digits;
  // Just one zero gives way: "0123 45" with code 970 becomes 97012345.
  if (startsWith(digits, "0")) return *callingCode + digits.substr(1);
  // 970 and 972 are kept whichever code is passed, so 97212345 with 962 gets no second prefix.
  if (startsWith(digits, "970") || startsWith(digits, "972") ||
      startsWith(digits, *callingCode)) {
    return digits;
  }
  return *callingCode + digits;
}

bool isLocalPSNumber(std::string_view localeIdentifier, std::string_view phone) {
  if (regionOf(localeIdentifier) != "PS" || isInternationalNumber(phone)) return false;
  const std::string digits = phoneDigits(phone);
  return !startsWith(digits, "970") && !startsWith(digits, "972");
}

std::optional<std::string> whatsAppURL(std::string_view digits, std::string_view message) {
  const std::string number = phoneDigits(digits);
  if (number.empty()) return std::nullopt;
  boost::urls::url url;
  url.set_scheme("https");
  url.set_host(kClickToChatHost);
  url.set_path("/" + number);
  // The setter takes text that is already escaped, so the message is encoded first; "%" is not in
  // the allowed set and becomes "%25".
  url.set_encoded_query("text=" + boost::urls::encode(message, kMessageChars));
  return std::string(url.buffer());
}

}  // namespace dz::model
