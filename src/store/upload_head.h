#pragma once
// Following the head of the engine's upload queue (`ks_crud`): the oldest entry's id, and a
// count of its consecutive failed uploads that survives restarts, kept in `_meta` under
// "upload_head_failure" as "<head id>:<count>" (for example "1234:2"). The uploader decides what
// a count means; the store only keeps it.
#include <cstdint>
#include <optional>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"

namespace dz::store {

// The id of the oldest entry of the upload queue; nullopt when the queue is empty. A read; runs
// on any context.
std::optional<std::int64_t> uploadQueueHeadId(engine::ConnectionContext& context);

// Counts one more failed upload of head entry `headId` inside the caller's write transaction
// and returns the count including it: the stored count + 1 when the stored value belongs to
// `headId`, else 1 (no value, another head, or a count that is missing, malformed, negative or
// too large to go one higher). Replaces the stored value with "<headId>:<count>" (delete, then
// insert with a new id), so the read and the write count every failure once even when two calls
// overlap. Throws the engine's error.
std::int64_t recordUploadHeadFailure(engine::Transaction& transaction, std::int64_t headId);

// Records that the upload queue's entries up to `lastEntryId` have been handed to an upload,
// inside the caller's write transaction: from then on they may have reached the platform,
// whatever the upload's outcome, so the store no longer treats them as never uploaded
// (isPendingCreate). Kept in `_meta` under "upload_attempted_through" as the entry id in
// decimal; queue ids are never reused, so the mark only grows (a smaller id changes nothing).
// Throws the engine's error.
void recordUploadAttempt(engine::Transaction& transaction, std::int64_t lastEntryId);

// The SQL expression of the id recorded by recordUploadAttempt, 0 when none.
inline constexpr const char* kUploadAttemptedThroughSql =
    "COALESCE((SELECT CAST(value AS INTEGER) FROM _meta\n"
    "          WHERE key = 'upload_attempted_through' LIMIT 1), 0)";

// Forgets the stored count with one statement; the caller runs it on the write connection.
void clearUploadHeadFailure(engine::ConnectionContext& writer);

// The count that follows the stored value `stored` for a failure of `headId` (see
// recordUploadHeadFailure). Pure.
std::int64_t nextUploadHeadFailureCount(const std::optional<std::string>& stored,
                                        std::int64_t headId);

}  // namespace dz::store
