#pragma once
// Random identifiers for the uuid() SQL function and the client id.
#include <string>

namespace dz::core {

// A new random (version 4, RFC 4122 variant) UUID in lower-case canonical form, 36 characters.
// Draws 16 bytes from OpenSSL's generator; throws CoreError when it cannot supply them.
std::string randomUuid();

}  // namespace dz::core
