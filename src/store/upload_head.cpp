#include "store/upload_head.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "model/identifiers.h"

namespace dz::store {
namespace {

const std::string kHeadFailureKey = "upload_head_failure";
const std::string kUploadAttemptKey = "upload_attempted_through";

// A stored count: an optional sign and decimal digits within the 64-bit range.
std::optional<std::int64_t> parseCount(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Parse with the sign so that the 64-bit minimum is still in range.
  const std::string digits = (negative ? "-" : "") + std::string(text);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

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
  const auto stored = transaction.getOptional(
      "SELECT value FROM _meta WHERE key = ? LIMIT 1", {kHeadFailureKey},
      [](const engine::SqlCursor& c) { return c.getStringOptional("value"); });
  const std::int64_t count = nextUploadHeadFailureCount(stored ? *stored : std::nullopt, headId);
  transaction.execute("DELETE FROM _meta WHERE key = ?", {kHeadFailureKey});
  transaction.execute("INSERT INTO _meta (id, key, value) VALUES (?, ?, ?)",
                      {model::uuidV7String(), kHeadFailureKey,
                       std::to_string(headId) + ":" + std::to_string(count)});
  return count;
}

void recordUploadAttempt(engine::Transaction& transaction, std::int64_t lastEntryId) {
  const auto recorded = transaction.getOptional(
      std::string("SELECT ") + kUploadAttemptedThroughSql + " AS id",
      [](const engine::SqlCursor& c) { return c.getInt64("id"); });
  if (recorded && *recorded >= lastEntryId) return;
  transaction.execute("DELETE FROM _meta WHERE key = ?", {kUploadAttemptKey});
  transaction.execute("INSERT INTO _meta (id, key, value) VALUES (?, ?, ?)",
                      {model::uuidV7String(), kUploadAttemptKey, std::to_string(lastEntryId)});
}

void clearUploadHeadFailure(engine::ConnectionContext& writer) {
  writer.execute("DELETE FROM _meta WHERE key = ?", {kHeadFailureKey});
}

}  // namespace dz::store
