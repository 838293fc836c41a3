/*
 * Checks the pure functions that turn an id token into identity claims, and a subject with
 * optional names into a roster entry, along with the entry's hue, detail line and JSON form. The
 * token tests build most of their input with payloadPart and token, so a case can state its
 * payload as plain JSON. The entry tests start from makeEnrolledRep and then change single fields
 * or keys. There is no shared state between the tests.
 */
#include "services/auth/enrolled_rep.h"

#include <gtest/gtest.h>

#include "model/base64.h"

namespace dz::services::auth {
namespace {

// The encoder adds no fill characters, which the length test below relies on when it takes the
// size modulo 4.
std::string payloadPart(std::string_view json) {
  return model::base64UrlEncode(
      std::vector<std::uint8_t>(json.begin(), json.end()));
}

std::string token(std::string_view payloadJson) {
  return "eyJhbGciOiJSUzI1NiJ9." + payloadPart(payloadJson) + ".c2ln";
}

TEST(IdTokenClaims, ReadsSubjectNameAndPreferredUserName) {
  struct Case {
    std::string token;
    std::optional<IdentityClaims> expected;
  };
  // Wrong types are treated differently by claim: a "name" of 42 or a null "preferred_username"
  // just becomes absent, while a "sub" of 12 rejects the whole token.
  const Case cases[] = {
      {token(R"({"sub":"u-1","name":"سامي","preferred_username":"sami","role":"admin"})"),
       IdentityClaims{"u-1", "سامي", "sami"}},
      // No signature part: still read.
      {"eyJhbGciOiJub25lIn0." + payloadPart(R"({"sub":"u-2"})"),
       IdentityClaims{"u-2", std::nullopt, std::nullopt}},
      // Empty pieces are dropped before the payload is picked.
      {".." + std::string("eyJhbGciOiJub25lIn0..") + payloadPart(R"({"sub":"u-3"})"),
       IdentityClaims{"u-3", std::nullopt, std::nullopt}},
      {token(R"({"sub":"u-4","name":42,"preferred_username":null})"),
       IdentityClaims{"u-4", std::nullopt, std::nullopt}},
      {"only-one-piece", std::nullopt},
      {token(R"({"name":"x"})"), std::nullopt},
      {token(R"({"sub":""})"), std::nullopt},
      {token(R"({"sub":12})"), std::nullopt},
      {token(R"(["sub"])"), std::nullopt},
      {token("not json"), std::nullopt},
      {"a.!!!!.c", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(idTokenClaims(c.token), c.expected) << c.token;
  }
}

TEST(IdTokenClaims, PayloadLengthDecidesTheFill) {
  // {"sub":"ab"} is 12 bytes: 16 characters, no fill needed.
  EXPECT_TRUE(idTokenClaims("h." + payloadPart(R"({"sub":"ab"})")));
  // 13 and 14 bytes give 4k + 2 and 4k + 3 characters: "==" and "=" are appended.
  EXPECT_EQ(payloadPart(R"({"sub":"abc"})").size() % 4, 2u);
  EXPECT_TRUE(idTokenClaims("h." + payloadPart(R"({"sub":"abc"})")));
  // 13 bytes are four groups of three and one left over, so 16 + 2 = 18 characters; 14 bytes leave
  // two over and give 16 + 3 = 19.
  EXPECT_EQ(payloadPart(R"({"sub":"abcd"})").size() % 4, 3u);
  EXPECT_TRUE(idTokenClaims("h." + payloadPart(R"({"sub":"abcd"})")));
  // 4k + 1 characters cannot be Base64.
  EXPECT_FALSE(idTokenClaims("h." + payloadPart(R"({"sub":"ab"})") + "A"));
}

TEST(EnrolledRep, NameFallsBackToPreferredUserNameThenToTheSubject) {
  struct Case {
    std::string subject;
    std::optional<std::string> name;
    std::optional<std::string> preferred;
    std::string expectedName;
    std::string expectedInitial;
  };
  // A name of only white space counts as missing, and so does an empty preferred user name. In the
  // fourth case the hyphens go first, leaving 123456789abc, of which 12345678 is kept.
  const Case cases[] = {
      {"s", "  سامي الحداد \n", "sami", "سامي الحداد", "س"},
      {"s", " \t\n", "  sami ", "sami", "s"},
      {"s", std::nullopt, "", "مندوب s", "م"},
      {"1234-5678-9abc", std::nullopt, std::nullopt, "مندوب 12345678", "م"},
      // A letter with a combining mark is one character.
      {"s", "e\u0301lise", std::nullopt, "e\u0301lise", "e\u0301"},
      {"s", "\u0628\u0650\u0644\u0627\u0644", std::nullopt, "\u0628\u0650\u0644\u0627\u0644",
       "\u0628\u0650"},
  };
  for (const auto& c : cases) {
    const auto rep = makeEnrolledRep(c.subject, c.name, c.preferred);
    EXPECT_EQ(rep.name, c.expectedName);
    EXPECT_EQ(rep.initial, c.expectedInitial) << c.expectedName;
    EXPECT_EQ(rep.id, c.subject);
    EXPECT_EQ(rep.role, "مندوب");
    EXPECT_EQ(rep.route, "—");
    EXPECT_EQ(rep.l, 0.54);
    EXPECT_EQ(rep.c, 0.1);
  }
}

TEST(EnrolledRep, HueComesFromTheSubjectHash) {
  EXPECT_EQ(repHue("abc"), 29);
  // The empty subject's 43 is what the offset basis itself leaves: 1469598103934665603 modulo 360
  // is 43.
  EXPECT_EQ(repHue(""), 43);
  EXPECT_EQ(makeEnrolledRep("abc", std::nullopt, std::nullopt).h, 29);
  EXPECT_EQ(makeEnrolledRep("", std::nullopt, std::nullopt).h, 43);
  for (const char* subject : {"a", "rep-1", "مندوب", "f47ac10b-58cc-4372-a567-0e02b2c3d479"}) {
    const double hue = repHue(subject);
    EXPECT_GE(hue, 0);
    EXPECT_LT(hue, 360);
    EXPECT_EQ(hue, static_cast<double>(static_cast<int>(hue)));
  }
}

TEST(EnrolledRep, DetailLineKeepsOnlyRealRoleAndRoute) {
  EnrolledRep rep = makeEnrolledRep("s", "n", std::nullopt);
  EXPECT_EQ(rep.detailLine(), std::nullopt);
  // The role still holds the default that detailLine leaves out, so the route stands alone without
  // a separator.
  rep.route = "الشمال";
  EXPECT_EQ(rep.detailLine(), "الشمال");
  rep.role = "مشرف";
  EXPECT_EQ(rep.detailLine(), "مشرف · الشمال");
  rep.route = "";
  EXPECT_EQ(rep.detailLine(), "مشرف");
}

TEST(EnrolledRep, JsonRoundTripsAndNeedsAllEightKeys) {
  const auto rep = makeEnrolledRep("abc", "سامي", std::nullopt);
  // ordered_json keeps the keys in insertion order; plain nlohmann::json would sort them, and the
  // exact text below would differ.
  const std::string text = nlohmann::ordered_json(rep).dump();
  EXPECT_EQ(text,
            "{\"id\":\"abc\",\"name\":\"سامي\",\"role\":\"مندوب\",\"route\":\"—\","
            "\"initial\":\"س\",\"l\":0.54,\"c\":0.1,\"h\":29.0}");
  EXPECT_EQ(nlohmann::json::parse(text).get<EnrolledRep>(), rep);

  auto extra = nlohmann::json::parse(text);
  extra["extra"] = "ignored";
  EXPECT_EQ(extra.get<EnrolledRep>(), rep);
  auto missing = nlohmann::json::parse(text);
  missing.erase("initial");
  EXPECT_THROW(missing.get<EnrolledRep>(), nlohmann::json::exception);
  auto wrongType = nlohmann::json::parse(text);
  // A boolean is refused for a number key, not read as 1.
  wrongType["h"] = true;
  EXPECT_THROW(wrongType.get<EnrolledRep>(), nlohmann::json::exception);
  // Parsing afresh undoes the bad "h", so the next failure can only come from "name".
  wrongType = nlohmann::json::parse(text);
  wrongType["name"] = 3;
  EXPECT_THROW(wrongType.get<EnrolledRep>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace dz::services::auth
