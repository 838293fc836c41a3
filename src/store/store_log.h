#pragma once
// The store's log: the unified log under the subsystem "dazoru.platform.commerce" and the
// category "CommerceStore". Safe to use from any thread.
#include "platform/log.h"

namespace dz::store {

const platform::Log& storeLog();

}  // namespace dz::store
