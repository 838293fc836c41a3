#pragma once
// PKCE values of one OAuth sign-in (RFC 7636, method S256): a random verifier, a random state,
// and the challenge derived from the verifier. All are Base64url texts without fill. Safe from
// any thread; never fail.
#include <cstddef>
#include <string>
#include <string_view>

namespace dz::services::auth {

// `byteCount` random bytes from the secure generator as Base64url without fill:
// ceil(4n / 3) characters (43 for the 32-byte verifier, 22 for the 16-byte state).
std::string makePKCEVerifier(std::size_t byteCount);

// The S256 challenge of a verifier: Base64url without fill of the SHA-256 of its UTF-8 bytes
// (43 characters).
std::string makePKCEChallenge(std::string_view verifier);

}  // namespace dz::services::auth
