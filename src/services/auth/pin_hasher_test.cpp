/*
 * Checks PIN records and lockout records: derivation, comparison and the exact JSON of both. Most
 * derivations use 1000 iterations to stay quick, as verifyPin takes the count from the record.
 * Hand-written records and JSON texts stand beside round trips, so an error made the same way in
 * both directions would still show.
 */
#include "services/auth/pin_hasher.h"

#include <gtest/gtest.h>

#include "services/auth/lockout_state.h"

namespace dz::services::auth {
namespace {

using Json = nlohmann::json;

TEST(PinHasher, RecordsVerifyTheirOwnPinOnly) {
  const auto first = PinHasher::hashPin("1234", 1000);
  const auto second = PinHasher::hashPin("1234", 1000);
  EXPECT_EQ(first.salt.size(), 16u);
  EXPECT_EQ(first.hash.size(), 32u);
  EXPECT_EQ(first.iterations, 1000u);
  // Same PIN and same count, so only the random salt can make the two hashes differ.
  EXPECT_NE(first.salt, second.salt);
  EXPECT_NE(first.hash, second.hash);
  for (const auto* record : {&first, &second}) {
    EXPECT_TRUE(PinHasher::verifyPin("1234", *record));
    EXPECT_FALSE(PinHasher::verifyPin("1235", *record));
    EXPECT_FALSE(PinHasher::verifyPin("", *record));
  }
  // A PIN in other digits is other bytes: no normalisation.
  EXPECT_FALSE(PinHasher::verifyPin("١٢٣٤", first));
}

TEST(PinHasher, KnownDerivationMatchesPbkdf2HmacSha256) {
  // RFC 7914 section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1), first 32 bytes.
  PinHasher::Stored record{{'s', 'a', 'l', 't'}, 1, {}};
  // Filled in by hand, without hashPin, so the derivation is held to a published value and not to
  // its own output. The four-byte salt also shows that a check does not insist on 16 bytes.
  record.hash = {0x55, 0xac, 0x04, 0x6e, 0x56, 0xe3, 0x08, 0x9f, 0xec, 0x16, 0x91,
                 0xc2, 0x25, 0x44, 0xb6, 0x05, 0xf9, 0x41, 0x85, 0x21, 0x6d, 0xde,
                 0x04, 0x65, 0xe6, 0x8b, 0x9d, 0x57, 0xc2, 0x0d, 0xac, 0xbc};
  EXPECT_TRUE(PinHasher::verifyPin("passwd", record));
}

TEST(PinHasher, RecordsThatCannotMatchVerifyAsFalse) {
  auto record = PinHasher::hashPin("1234", 1000);
  auto shortHash = record;
  // Leaves 31 correct bytes: a matching prefix must not count as a match.
  shortHash.hash.pop_back();
  EXPECT_FALSE(PinHasher::verifyPin("1234", shortHash));
  auto noIterations = record;
  noIterations.iterations = 0;
  EXPECT_FALSE(PinHasher::verifyPin("1234", noIterations));
  auto tooMany = record;
  tooMany.iterations = 4294967295u;  // beyond what the derivation accepts; must not run
  EXPECT_FALSE(PinHasher::verifyPin("1234", tooMany));
  EXPECT_THROW(PinHasher::hashPin("1234", 0), std::invalid_argument);
}

TEST(PinHasher, ConstantTimeEqualsComparesLengthAndEveryByte) {
  using B = std::vector<std::uint8_t>;
  EXPECT_TRUE(PinHasher::constantTimeEquals(B{}, B{}));
  EXPECT_TRUE(PinHasher::constantTimeEquals(B{1, 2, 3}, B{1, 2, 3}));
  EXPECT_FALSE(PinHasher::constantTimeEquals(B{1, 2, 3}, B{1, 2}));
  EXPECT_FALSE(PinHasher::constantTimeEquals(B{1, 2, 3}, B{1, 2, 4}));
  // Differs in the first byte, where the case before differs in the last.
  EXPECT_FALSE(PinHasher::constantTimeEquals(B{0, 2, 3}, B{1, 2, 3}));
}

TEST(PinHasher, RecordJsonHasItsKeysInOrderAndRoundTrips) {
  const auto record = PinHasher::hashPin("0000", PinHasher::kIterations);
  const std::string text = nlohmann::ordered_json(record).dump();
  const auto json = Json::parse(text);
  // rfind with position 0 can match only at the start, so this tests that the text begins with the
  // salt.
  EXPECT_EQ(text.rfind("{\"salt\":\"", 0), 0u) << text;
  // find gives npos, the largest size_t, when the text is absent, so being below size() means it
  // was found.
  EXPECT_LT(text.find("\"iterations\":120000,\"hash\":\""), text.size()) << text;
  // Base64 writes 4 characters for every 3 bytes begun: 16 bytes make 6 groups, so 24 characters,
  // and 32 bytes make 11 groups, so 44.
  EXPECT_EQ(json["salt"].get<std::string>().size(), 24u);
  EXPECT_EQ(json["hash"].get<std::string>().size(), 44u);
  EXPECT_EQ(json.get<PinHasher::Stored>(), record);

  // Three bytes fill one Base64 group exactly and need no fill; the single byte 0xff needs two
  // fill characters.
  const PinHasher::Stored known{{0, 1, 2}, 7, {0xff}};
  EXPECT_EQ(nlohmann::ordered_json(known).dump(),
            "{\"salt\":\"AAEC\",\"iterations\":7,\"hash\":\"/w==\"}");
  // Keys in another order and an unknown key must give the same record.
  EXPECT_EQ(Json::parse("{\"hash\":\"/w==\",\"extra\":1,\"iterations\":7,\"salt\":\"AAEC\"}")
                .get<PinHasher::Stored>(),
            known);
}

TEST(PinHasher, RecordJsonThatDoesNotDecodeIsAnError) {
  // Each text breaks one thing: the count's sign, range, fraction or type, a missing key, or
  // Base64 without its fill ("AAE" and "/w").
  for (const char* text : {
           R"({"salt":"AAEC","iterations":-1,"hash":"/w=="})",
           R"({"salt":"AAEC","iterations":4294967296,"hash":"/w=="})",
           R"({"salt":"AAEC","iterations":1.5,"hash":"/w=="})",
           R"({"salt":"AAEC","iterations":"7","hash":"/w=="})",
           R"({"salt":"AAEC","iterations":true,"hash":"/w=="})",
           R"({"salt":"AAEC","hash":"/w=="})",
           R"({"salt":"AAE","iterations":7,"hash":"/w=="})",
           R"({"salt":"AAEC","iterations":7,"hash":"/w"})",
           R"({"salt":"AAEC","iterations":7})",
       }) {
    EXPECT_THROW(Json::parse(text).get<PinHasher::Stored>(), Json::exception) << text;
  }
  // The largest count decodes, although verifyPin answers false for it: decoding checks the
  // format, not whether the derivation can run.
  EXPECT_EQ(Json::parse(R"({"salt":"AAEC","iterations":4294967295,"hash":"/w=="})")
                .get<PinHasher::Stored>()
                .iterations,
            4294967295u);
}

TEST(LockoutRecord, JsonWritesLockedUntilOnlyWhenSet) {
  EXPECT_EQ(nlohmann::ordered_json(LockoutState{}).dump(), "{\"failures\":0}");
  // The fraction .25 has an exact binary form, so the expected text does not hang on rounding.
  EXPECT_EQ(nlohmann::ordered_json(LockoutState{5, 1700000300.25}).dump(),
            "{\"failures\":5,\"lockedUntil\":1700000300.25}");
}

TEST(LockoutRecord, JsonDecodesAsRecorded) {
  struct Case {
    const char* text;
    LockoutState expected;
  };
  // Covers an absent lock, a null one, a fractional time among reordered and unknown keys, and a
  // whole-number time, which is read as a double.
  const Case cases[] = {
      {R"({"failures":0})", {0, std::nullopt}},
      {R"({"failures":3,"lockedUntil":null})", {3, std::nullopt}},
      {R"({"lockedUntil":1700000123.456,"failures":7,"other":true})", {7, 1700000123.456}},
      {R"({"failures":1,"lockedUntil":1700000000})", {1, 1700000000.0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Json::parse(c.text).get<LockoutState>(), c.expected) << c.text;
  }
  // Neither a numeric string nor a fraction is converted into a failure count.
  for (const char* text : {R"({})", R"({"failures":"1"})", R"({"failures":1.5})",
                           R"({"failures":1,"lockedUntil":"soon"})"}) {
    EXPECT_THROW(Json::parse(text).get<LockoutState>(), Json::exception) << text;
  }
}

}  // namespace
}  // namespace dz::services::auth
