/*
 * Checks the codec against known vectors, near-valid texts it must refuse, and bytes that produce
 * both symbols on which the two alphabets differ.
 */
#include "model/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace dz::model {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheRfcVectors) {
  // Lengths 0 to 6 cover every remainder by three, and so no fill, one "=" and two.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
    EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
  }
}

TEST(Base64, RejectsTextThatIsNotStrictBase64) {
  // The texts with a length off a multiple of four fail at once; "Z===", "Zm-v", "Zm_v" and "Z=g="
  // get as far as the alphabet check.
  for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Z=g="}) {
    EXPECT_FALSE(base64Decode(text).has_value()) << text;
  }
}

TEST(Base64, UrlFormHasNoFillAndMapsTheTwoSymbols) {
  const std::vector<std::uint8_t> bytes = {0xfb, 0xff, 0xbf, 0x01};
  EXPECT_EQ(base64Encode(bytes), "+/+/AQ==");
  EXPECT_EQ(base64UrlEncode(bytes), "-_-_AQ");
  EXPECT_EQ(base64UrlDecode("-_-_AQ"), bytes);
  EXPECT_EQ(base64UrlDecode("Zm9vYmE"), bytesOf("fooba"));  // 4k + 3: one "=" appended
  EXPECT_FALSE(base64UrlDecode("Zm9vY").has_value());       // 4k + 1 cannot be decoded
}

}  // namespace
}  // namespace dz::model
