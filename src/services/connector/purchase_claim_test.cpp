/*
 * Checks canPurchaseClaim from two sides: the claim's value, in well-formed three-piece tokens,
 * and the token's shape, with pieces joined by hand around a good payload.
 */
#include "services/connector/purchase_claim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/base64.h"

namespace dz::services::connector {
namespace {

std::string segment(const std::string& json) {
  return model::base64UrlEncode(
      std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

std::string token(const std::string& payload) {
  return segment(R"({"alg":"ES256"})") + "." + segment(payload) + ".c2lnbmF0dXJl";
}

TEST(CanPurchaseClaim, OnlyTheStringOneIsTrue) {
  struct Case {
    std::string payload;
    bool expected;
  };
  const std::vector<Case> cases = {
      {R"({"can_purchase":"1"})", true},
      {R"({"sub":"rep-1","can_purchase":"1","exp":9})", true},
      {R"({"can_purchase":true})", false},
      {R"({"can_purchase":1})", false},
      {R"({"can_purchase":"true"})", false},
      {R"({"can_purchase":"1 "})", false},
      {R"({"can_purchase":null})", false},
      {R"({"sub":"rep-1"})", false},
      {R"(["can_purchase","1"])", false},
      {R"("1")", false},
      {"not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(canPurchaseClaim(token(c.payload)), c.expected) << c.payload;
}

TEST(CanPurchaseClaim, TokenShapes) {
  const std::string payload = segment(R"({"can_purchase":"1"})");
  // Two characters short of a multiple of four: decodes with "==" appended.
  const std::string needsTwoFills = segment(R"({"can_purchase":"1","a":"x"})");
  // 28 bytes encode to 38 characters, 36 for the first 27 and 2 for the last; a sample of another
  // length could leave the two-character ending untested.
  ASSERT_EQ(needsTwoFills.size() % 4, 2u);
  EXPECT_TRUE(canPurchaseClaim("h." + needsTwoFills + ".s"));
  // Fill already present is accepted; URL-safe letters are translated.
  EXPECT_TRUE(canPurchaseClaim("h." + needsTwoFills + "==.s"));
  // Empty pieces are left out, so the payload is the second non-empty piece.
  EXPECT_TRUE(canPurchaseClaim("..h..." + payload));
  EXPECT_TRUE(canPurchaseClaim("h." + payload));
  // A lone payload counts as the first piece, so there is no second one to read; full stops around
  // it change nothing.
  EXPECT_FALSE(canPurchaseClaim(payload));
  EXPECT_FALSE(canPurchaseClaim("." + payload + "."));
  EXPECT_FALSE(canPurchaseClaim(""));
  EXPECT_FALSE(canPurchaseClaim("h.%%%%.s"));
  // The last character carries the low four bits of the closing brace. An "x" turns them from 1101
  // to 1100, so even a lenient decoder gives "|" and the JSON does not parse.
  EXPECT_FALSE(canPurchaseClaim("h." + payload.substr(0, payload.size() - 1) + "x.s"));
}

}  // namespace
}  // namespace dz::services::connector
