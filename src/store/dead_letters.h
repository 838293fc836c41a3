#pragma once
// The record of upload operations the platform rejected (`commerce_upload_deadletter`, local
// only), kept for the sync panel. Rows are only ever inserted; nothing reads them back but the
// count.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"

namespace dz::store {

// Records a rejected operation inside the caller's write transaction, with a new id and the
// current time as created_at ("2026-01-09T17:27:48Z": UTC, whole seconds). An operation is
// recorded at most once: when `opId` is not empty and a row with it exists, nothing is written.
// Rows with an empty op id are always inserted. `httpStatus` absent stores NULL. Throws the
// engine's error, which ends the caller's transaction.
void insertDeadLetter(engine::Transaction& transaction, const std::string& opId,
                      const std::string& tableName, const std::string& entityId,
                      const std::string& reason, std::optional<std::int64_t> httpStatus,
                      const std::string& payload);

// Keeps order `orderId` and its lines on the device, inside the caller's write transaction,
// although the platform refused an operation of it and so may not hold it: the next download
// then leaves them (the sync core's darireru_keep_local_row), and the rep still finds the order
// beside what the sync panel says was set aside. An order that is not there keeps nothing.
// Throws the engine's error.
void keepRefusedOrder(engine::Transaction& transaction, const std::string& orderId);

// The number of recorded rejections. A read; runs on any context.
std::int64_t deadLetterCount(engine::ConnectionContext& context);

}  // namespace dz::store
