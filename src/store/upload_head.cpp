/*
 * Keeps the uploader's bookkeeping as text values in `_meta`, next to the queue it describes.
 * Failure counts, the attempted-through mark and the kept body live under separate keys, so
 * clearing one leaves the others. Functions that read a value and then write it take a
 * transaction, which keeps both steps together. Stored text that cannot be parsed is treated as
 * absent instead of raising an error.
 */
#include "store/upload_head.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/identifiers.h"

namespace dz::store {
namespace {

const std::string kHeadFailureKey = "upload_head_failure";
const std::string kHeadFailureAtKey = "upload_head_failure_at";
const std::string kUploadAttemptKey = "upload_attempted_through";
const std::string kAttemptBodyKey = "upload_attempt_body";

// A missing row and a NULL value both come back as nullopt.
std::optional<std::string> metaValue(engine::ConnectionContext& context, const std::string& key) {
  const auto stored = context.getOptional(
      "SELECT value FROM _meta WHERE key = ? LIMIT 1", {key},
      [](const engine::SqlCursor& c) { return c.getStringOptional("value"); });
  return stored ? *stored : std::nullopt;
}

// Replaces the value under `key` (delete, then insert with a new id).
void putMetaValue(engine::Transaction& transaction, const std::string& key,
                  const std::string& value) {
  // Deleting by key also removes any duplicate rows, so exactly one row holds the key afterwards.
  transaction.execute("DELETE FROM _meta WHERE key = ?", {key});
  transaction.execute("INSERT INTO _meta (id, key, value) VALUES (?, ?, ?)",
                      {model::uuidV7String(), key, value});
}

// A stored count: an optional sign and decimal digits within the 64-bit range.
std::optional<std::int64_t> parseCount(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Rejects a bare sign, a second sign as in "+-5", spaces and trailing text.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Parse with the sign so that the 64-bit minimum is still in range.
  const std::string digits = (negative ? "-" : "") + std::string(text);
  std::int64_t value = 0;
  // from_chars accepts a leading '-' but no '+', which is why the sign was stripped above. A value
  // beyond 64 bits sets the error and yields nullopt.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

// With "1234:2" stored, a failure of head 1234 gives 3, while a failure of head 1240 gives 1. Only
// the first colon splits the value, so "1234:2:5" leaves "2:5", which does not parse, and the
// count restarts at 1.
std::int64_t nextUploadHeadFailureCount(const std::optional<std::string>& stored,
                                        std::int64_t headId) {
  if (!stored) return 1;
  const std::string_view value = *stored;
  const auto colon = value.find(':');
  if (colon == std::string_view::npos || value.substr(0, colon) != std::to_string(headId)) {
    return 1;
  }
  const auto count = parseCount(value.substr(colon + 1));
  // A count of failures is never negative, and one that cannot go higher cannot be trusted
  // either: both start again at 1 rather than wrap or hold the head back.
  if (!count || *count < 0 || *count == std::numeric_limits<std::int64_t>::max()) return 1;
  return *count + 1;
}

std::optional<std::int64_t> uploadQueueHeadId(engine::ConnectionContext& context) {
  return context.getOptional("SELECT id FROM ks_crud ORDER BY id LIMIT 1",
                             [](const engine::SqlCursor& c) { return c.getInt64("id"); });
}

std::int64_t recordUploadHeadFailure(engine::Transaction& transaction, std::int64_t headId) {
  const std::int64_t count =
      nextUploadHeadFailureCount(metaValue(transaction, kHeadFailureKey), headId);
  putMetaValue(transaction, kHeadFailureKey, std::to_string(headId) + ":" + std::to_string(count));
  return count;
}

void recordUploadAttempt(engine::Transaction& transaction, std::int64_t lastEntryId) {
  const auto recorded = transaction.getOptional(
      std::string("SELECT ") + kUploadAttemptedThroughSql + " AS id",
      [](const engine::SqlCursor& c) { return c.getInt64("id"); });
  // With 40 recorded, an attempt through 38 changes nothing and one through 41 replaces it.
  if (recorded && *recorded >= lastEntryId) return;
  putMetaValue(transaction, kUploadAttemptKey, std::to_string(lastEntryId));
}

void clearUploadHeadFailure(engine::ConnectionContext& writer) {
  writer.execute("DELETE FROM _meta WHERE key IN (?, ?)", {kHeadFailureKey, kHeadFailureAtKey});
}

UploadQueueMark uploadQueueMark(engine::ConnectionContext& context) {
  return context
      .getOptional("SELECT count(*) AS entries, COALESCE(max(id), 0) AS last_id FROM ks_crud",
                   [](const engine::SqlCursor& c) {
                     // On an empty queue max(id) is NULL and becomes 0, so the mark equals a
                     // default-constructed one.
                     return UploadQueueMark{c.getInt64("entries"), c.getInt64("last_id")};
                   })
      .value_or(UploadQueueMark{});
}

bool recordAttemptedUpload(engine::Transaction& transaction, const AttemptedUpload& upload,
                           const UploadQueueMark& mark) {
  // Compared inside the write transaction, so no other write can slip in between this check and
  // the records below. With a mark of 3 entries ending at 12, a newly queued entry 13 makes it 4
  // and 13, and the body is refused.
  if (uploadQueueMark(transaction) != mark) return false;
  recordUploadAttempt(transaction, upload.lastEntryId);
  const nlohmann::json kept{
      {"first", upload.firstEntryId}, {"last", upload.lastEntryId}, {"body", upload.body}};
  putMetaValue(transaction, kAttemptBodyKey, kept.dump());
  return true;
}

std::optional<std::string> attemptedUploadBody(engine::ConnectionContext& context,
                                               std::int64_t firstEntryId,
                                               std::int64_t lastEntryId) {
  const auto stored = metaValue(context, kAttemptBodyKey);
  if (!stored) return std::nullopt;
  // With exceptions turned off, malformed text gives a discarded value, which fails the object
  // check below.
  const auto kept = nlohmann::json::parse(*stored, nullptr, false);
  if (!kept.is_object()) return std::nullopt;
  const auto first = kept.find("first");
  const auto last = kept.find("last");
  const auto body = kept.find("body");
  // The types are checked before the values are read, since get would throw on a mismatch. Both
  // ends must match, so a body kept for entries 5 to 7 is not returned for 5 to 8.
  if (first == kept.end() || last == kept.end() || body == kept.end() ||
      !first->is_number_integer() || !last->is_number_integer() || !body->is_string() ||
      first->get<std::int64_t>() != firstEntryId || last->get<std::int64_t>() != lastEntryId) {
    return std::nullopt;
  }
  return body->get<std::string>();
}

// The attempted-through mark stays, so the entries still count as handed over.
void clearAttemptedUpload(engine::ConnectionContext& writer) {
  writer.execute("DELETE FROM _meta WHERE key = ?", {kAttemptBodyKey});
}

}  // namespace dz::store
