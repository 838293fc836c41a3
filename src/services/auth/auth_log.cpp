/*
 * Each accessor builds its log on the first call and returns that same object afterwards.
 */
#include "services/auth/auth_log.h"

namespace dz::services::auth {

const platform::Log& keychainLog() {
  static const platform::Log log("dazoru.platform.commerce", "Keychain");
  return log;
}

const platform::Log& tokenEndpointLog() {
  static const platform::Log log("dazoru.platform.commerce", "Auth");
  return log;
}

}  // namespace dz::services::auth
