#pragma once
// The logs of sign-in: the unified log under the subsystem "dazoru.platform.commerce" with the
// category "Keychain" for the keychain store and "Auth" for the token endpoint. Tokens, codes,
// reply bodies, secrets and rep ids are never written to them. Safe from any thread.
#include "platform/log.h"

namespace dz::services::auth {

const platform::Log& keychainLog();
const platform::Log& tokenEndpointLog();

}  // namespace dz::services::auth
