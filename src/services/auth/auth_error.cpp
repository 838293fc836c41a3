/*
 * Builds the error's text once, in the constructor, from the kind's name plus the message or
 * status where the kind carries one. what() can therefore return a pointer into the stored string
 * without allocating.
 */
#include "services/auth/auth_error.h"

namespace dz::services::auth {

const char* toString(AuthError::Kind kind) {
  switch (kind) {
    case AuthError::Kind::network: return "network";
    case AuthError::Kind::server: return "server";
    case AuthError::Kind::notConfigured: return "notConfigured";
    case AuthError::Kind::decoding: return "decoding";
    case AuthError::Kind::noRefreshToken: return "noRefreshToken";
    case AuthError::Kind::userCancelled: return "userCancelled";
    case AuthError::Kind::sessionExpired: return "sessionExpired";
  }
  return "unknown";
}

AuthError::AuthError(Kind kind, std::string message, int status)
    : kind_(kind), message_(std::move(message)), status_(status), description_(toString(kind)) {
  // Reads the member because the parameter has already been moved from.
  if (kind_ == Kind::network) description_ += "(" + message_ + ")";
  if (kind_ == Kind::server) description_ += "(" + std::to_string(status_) + ")";
}

}  // namespace dz::services::auth
