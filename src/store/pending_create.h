#pragma once
// Whether an order's creation still waits in the upload queue untouched. While it does, the
// queued insert will carry the order's current row, so the order control columns (`edited`,
// `lifecycle_op`, `manifest_op`) that tell the uploader which mutation to send are not written.
#include <string>

#include "engine/db/connection_context.h"

namespace dz::store {

// True when `ks_crud` holds a "PUT" entry for `orderId` that no upload has been handed yet
// and either the order row is gone or it is not yet marked (edited 0, no lifecycle or manifest
// operation). False when no such entry is queued. A create handed to an upload
// (recordAttemptedUpload) no longer counts: it may have reached the platform, and every retry
// sends the body it left with, so what the rep changes since must go up as a change of its own
// after it. Runs on the given context (normally the caller's write transaction, so the queue is
// read as of that transaction); fails only with the engine's errors.
bool isPendingCreate(engine::ConnectionContext& context, const std::string& orderId);

}  // namespace dz::store
