/*
 * Both PKCE values end in the same Base64url encoder: the verifier feeds it random bytes, the
 * challenge the raw SHA-256 digest rather than its hexadecimal text.
 */
#include "services/auth/pkce.h"

#include <openssl/sha.h>

#include <vector>

#include "model/base64.h"
#include "model/identifiers.h"

namespace dz::services::auth {

std::string makePKCEVerifier(std::size_t byteCount) {
  std::vector<std::uint8_t> bytes(byteCount);
  // A count of zero skips the generator and gives an empty verifier.
  if (!bytes.empty()) model::fillRandomBytes(bytes);
  return model::base64UrlEncode(bytes);
}

std::string makePKCEChallenge(std::string_view verifier) {
  std::vector<std::uint8_t> digest(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return model::base64UrlEncode(digest);
}

}  // namespace dz::services::auth
