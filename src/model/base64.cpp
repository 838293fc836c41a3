/*
 * Converts between bytes and Base64 text with OpenSSL's block functions. The URL-safe pair only
 * translates symbols and fill around the standard pair, so base64Decode does the validation for
 * both forms.
 */
#include "model/base64.h"

#include <openssl/evp.h>

namespace dz::model {
namespace {

bool isAlphabet(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '+' || ch == '/';
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return text;
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                      static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // EVP_DecodeBlock tolerates surrounding white space and misplaced fill; the platform's
  // decoder does not, so the shape is checked here first.
  std::size_t fill = 0;
  while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == '=') ++fill;
  // A "=" left of the counted fill fails here: "Z===" counts two as fill and is refused for the
  // third.
  for (std::size_t i = 0; i < text.size() - fill; ++i) {
    if (!isAlphabet(text[i])) return std::nullopt;
  }
  // Sized for whole groups, because the fill is decoded too: "Zg==" yields 3 bytes, of which 3 - 2
  // = 1 is kept.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  if (text.empty()) return bytes;
  const int decoded =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (decoded < 0) return std::nullopt;
  // EVP_DecodeBlock counts the fill as zero bytes.
  bytes.resize(static_cast<std::size_t>(decoded) - fill);
  return bytes;
}

std::string base64UrlEncode(std::span<const std::uint8_t> bytes) {
  std::string text = base64Encode(bytes);
  for (char& ch : text) {
    if (ch == '+') ch = '-';
    if (ch == '/') ch = '_';
  }
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

std::optional<std::vector<std::uint8_t>> base64UrlDecode(std::string_view text) {
  std::string standard(text);
  for (char& ch : standard) {
    if (ch == '-') ch = '+';
    if (ch == '_') ch = '/';
  }
  while (standard.size() % 4 != 0) standard.push_back('=');
  // Five characters such as "Zm9vY" have become "Zm9vY===", whose third "=" base64Decode refuses.
  return base64Decode(standard);
}

}  // namespace dz::model
