#pragma once
// Following the head of the engine's upload queue (`ks_crud`): the oldest entry's id, a count
// of its consecutive failed uploads that survives restarts, kept in `_meta` under
// "upload_head_failure" as "<head id>:<count>" (for example "1234:2"), and the body of the
// head's upload once it has been handed to the platform, so that every retry of that upload
// sends the same body. The uploader decides what a count means and what a body holds; the store
// only keeps them.
#include <cstdint>
#include <optional>
#include <string>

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

// Forgets the stored count (and the time of a last failure that older versions kept beside it
// under "upload_head_failure_at"); the caller runs it on the write connection.
void clearUploadHeadFailure(engine::ConnectionContext& writer);

// The upload queue as a whole: its number of entries and its greatest id. Two equal marks read
// around some work mean that no entry was queued or removed in between (ids are never reused).
struct UploadQueueMark {
  std::int64_t entries = 0;
  std::int64_t lastId = 0;
  bool operator==(const UploadQueueMark&) const = default;
};
UploadQueueMark uploadQueueMark(engine::ConnectionContext& context);

// The queued transaction whose entries run from `firstEntryId` to `lastEntryId`, and the body
// (opaque text) its upload sends.
struct AttemptedUpload {
  std::int64_t firstEntryId = 0;
  std::int64_t lastEntryId = 0;
  std::string body;
};

// Hands the transaction's upload its body, inside the caller's write transaction, when the queue
// still reads `mark` (nothing was queued or removed since the body was built from the rows):
// records the attempt (recordUploadAttempt with its last entry id) and keeps the body in `_meta`
// under "upload_attempt_body", replacing any earlier one. From then on the store treats the
// transaction's entries as sent, and every retry sends this body. False, with nothing written,
// when the queue has changed: the body may miss a write and must be built again. Throws the
// engine's error.
bool recordAttemptedUpload(engine::Transaction& transaction, const AttemptedUpload& upload,
                           const UploadQueueMark& mark);

// The body kept for the transaction running from `firstEntryId` to `lastEntryId`; nullopt when
// none is kept or the kept one belongs to another transaction.
std::optional<std::string> attemptedUploadBody(engine::ConnectionContext& context,
                                               std::int64_t firstEntryId,
                                               std::int64_t lastEntryId);

// Forgets the kept body; the caller runs it on the write connection once its transaction has
// been completed.
void clearAttemptedUpload(engine::ConnectionContext& writer);

// The count that follows the stored value `stored` for a failure of `headId` (see
// recordUploadHeadFailure). Pure.
std::int64_t nextUploadHeadFailureCount(const std::optional<std::string>& stored,
                                        std::int64_t headId);

}  // namespace dz::store
