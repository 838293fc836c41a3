/*
 * Checks the challenge against a published example, and verifiers for length, alphabet and
 * freshness.
 */
#include "services/auth/pkce.h"

#include <gtest/gtest.h>

namespace dz::services::auth {
namespace {

TEST(Pkce, ChallengeOfTheRfc7636Example) {
  // RFC 7636, Appendix B.
  EXPECT_EQ(makePKCEChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, VerifiersAreFreshUrlSafeTextsOfTheirLength) {
  // Zero bytes must give an empty text, and one byte gives two characters because 8 bits need two
  // 6-bit digits.
  for (const auto& [bytes, characters] :
       {std::pair{32u, 43u}, std::pair{16u, 22u}, std::pair{0u, 0u}, std::pair{1u, 2u}}) {
    const std::string verifier = makePKCEVerifier(bytes);
    EXPECT_EQ(verifier.size(), characters);
    EXPECT_EQ(verifier.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << verifier;
  }
  // Two independent 32-byte draws coincide with probability 2^-256, so equal texts would mean the
  // bytes are not random.
  EXPECT_NE(makePKCEVerifier(32), makePKCEVerifier(32));
  const std::string verifier = makePKCEVerifier(32);
  EXPECT_EQ(makePKCEChallenge(verifier), makePKCEChallenge(verifier));
  EXPECT_EQ(makePKCEChallenge(verifier).size(), 43u);
}

}  // namespace
}  // namespace dz::services::auth
