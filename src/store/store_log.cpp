/*
 * Gives every caller the same log, built on first use.
 */
#include "store/store_log.h"

namespace dz::store {

const platform::Log& storeLog() {
  static const platform::Log log("dazoru.platform.commerce", "CommerceStore");
  return log;
}

}  // namespace dz::store
