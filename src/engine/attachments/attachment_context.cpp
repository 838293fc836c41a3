/*
 * Builds the attachment queue's SQL and runs it as awaitables on one strand. The public operations
 * prepare their database work and pass it through isolated; whole records are written by
 * upsertAttachment inside a write transaction, while removing or archiving one record is a single
 * statement. Reads of whole records map each row with Attachment::fromCursor, so one unreadable
 * row fails the entire read.
 */
#include "engine/attachments/attachment_context.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/db/transaction.h"

namespace dz::engine {

using boost::asio::awaitable;

namespace {

std::string idOf(const SqlCursor& cursor) { return cursor.getString("id"); }

// Wall-clock time, by which reads and the archive trim are ordered: after the system clock is set
// back, a newer write can sort as older.
std::int64_t nowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One page of the archive beyond the kept records, newest first, read and deleted inside the
// trim's transaction.
std::vector<Attachment> takeArchivePage(Transaction& transaction, const std::string& table,
                                        std::int64_t keep) {
  // With keep at 100 and 1250 archived rows, the offset skips the 100 newest and the page takes
  // the next 1000. That leaves 250 rows, of which the next trim takes 150.
  std::vector<Attachment> page = transaction.getAll(
      "SELECT\n    * \nFROM \n    " + table +
          "\nWHERE \n    state = ?\nORDER BY\n    timestamp DESC\nLIMIT ? OFFSET ?",
      {rawValue(AttachmentState::archived), AttachmentContext::kArchivePageSize, keep},
      &Attachment::fromCursor);
  // The ids travel as one JSON array, so a single placeholder serves any page size; an empty page
  // binds [] and deletes nothing.
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& attachment : page) ids.push_back(attachment.id());
  transaction.execute("DELETE FROM " + table + " WHERE id IN (SELECT value FROM json_each(?));",
                      {ids.dump()});
  return page;
}

// One statement on the write connection; its change count is not needed.
awaitable<void> executeStatement(std::shared_ptr<DarireruDatabaseProtocol> db, std::string sql,
                                 SqlParameters parameters) {
  co_await db->execute(std::move(sql), std::move(parameters));
}

}  // namespace

SqlParameters activeAttachmentStates() {
  // These bind as 1, 0, 2; their count must match the three placeholders in getActiveAttachments.
  return {rawValue(AttachmentState::queuedUpload), rawValue(AttachmentState::queuedDownload),
          rawValue(AttachmentState::queuedDelete)};
}

AttachmentContext::AttachmentContext(const boost::asio::any_io_executor& executor,
                                     std::shared_ptr<DarireruDatabaseProtocol> db,
                                     std::string tableName,
                                     std::shared_ptr<LoggerProtocol> logger,
                                     std::int64_t maxArchivedCount)
    : strand_(boost::asio::make_strand(executor)),
      db_(std::move(db)),
      tableName_(std::move(tableName)),
      logger_(std::move(logger)),
      maxArchivedCount_(maxArchivedCount) {}

awaitable<void> AttachmentContext::deleteAttachment(std::string id) {
  return isolated(
      executeStatement(db_, "DELETE FROM " + tableName_ + " WHERE id = ?", {std::move(id)}));
}

awaitable<void> AttachmentContext::ignoreAttachment(std::string id) {
  // Since the timestamp stays, the record enters the archive at the place of its last upsert: one
  // not written for long may already lie beyond the kept records at the next trim.
  return isolated(executeStatement(db_, "UPDATE " + tableName_ + " SET state = ? WHERE id = ?",
                                   {rawValue(AttachmentState::archived), std::move(id)}));
}

awaitable<std::optional<Attachment>> AttachmentContext::getAttachment(std::string id) {
  return isolated(db_->getOptional("SELECT * FROM " + tableName_ + " WHERE id = ?",
                                   {std::move(id)}, &Attachment::fromCursor));
}

awaitable<Attachment> AttachmentContext::saveAttachment(Attachment attachment) {
  // The record moves into the closure because the transaction may run after this function has
  // returned.
  return isolated(db_->writeTransaction(
      [this, attachment = std::move(attachment)](Transaction& transaction) {
        return upsertAttachment(attachment, transaction);
      }));
}

awaitable<void> AttachmentContext::saveAttachments(std::vector<Attachment> attachments) {
  // The lambda captures nothing because its coroutine starts only when awaited, after this
  // function and the closure are gone. What it needs comes as parameters kept in the coroutine's
  // frame; the context is only referenced there. The inner lambda may capture by reference, as the
  // frame stays in place during co_await.
  auto save = [](const AttachmentContext& context,
                 std::vector<Attachment> attachments) -> awaitable<void> {
    if (attachments.empty()) co_return;
    co_await context.db()->writeTransaction([&](Transaction& transaction) {
      for (const auto& attachment : attachments) context.upsertAttachment(attachment, transaction);
    });
  };
  return isolated(save(*this, std::move(attachments)));
}

awaitable<std::vector<Attachment>> AttachmentContext::saveAttachmentsIfUnchanged(
    std::vector<GuardedAttachmentUpdate> updates) {
  auto save = [](const AttachmentContext& context, std::vector<GuardedAttachmentUpdate> updates)
      -> awaitable<std::vector<Attachment>> {
    if (updates.empty()) co_return std::vector<Attachment>{};
    const std::string stateSql = "SELECT state FROM " + context.tableName() + " WHERE id = ?";
    co_return co_await context.db()->writeTransaction([&](Transaction& transaction) {
      std::vector<Attachment> written;
      for (const auto& update : updates) {
        const auto current = transaction.getOptional(
            stateSql, {update.attachment.id()},
            [](const SqlCursor& cursor) { return cursor.getInt("state"); });
        // An absent row never equals a given state, so a record deleted meanwhile is not brought
        // back. A record read as queuedUpload (1) whose row now holds queuedDelete (2) is skipped
        // as well. Earlier writes of this loop count too: of two updates for one new id, both with
        // nullopt, only the first is written.
        const bool unchanged = update.readState ? current == rawValue(*update.readState)
                                                : !current.has_value();
        if (!unchanged) continue;
        written.push_back(context.upsertAttachment(update.attachment, transaction));
      }
      return written;
    });
  };
  return isolated(save(*this, std::move(updates)));
}

awaitable<std::vector<std::string>> AttachmentContext::getAttachmentIds() {
  // idOf fails on a NULL id, so without the filter one such row would fail the whole list.
  return isolated(db_->getAll("SELECT id FROM " + tableName_ + " WHERE id IS NOT NULL", &idOf));
}

awaitable<std::vector<Attachment>> AttachmentContext::getAttachments() {
  return isolated(db_->getAll("SELECT \n    * \nFROM \n    " + tableName_ +
                                  " \nWHERE \n    id IS NOT NULL\nORDER BY \n    timestamp ASC",
                              &Attachment::fromCursor));
}

awaitable<std::vector<Attachment>> AttachmentContext::getActiveAttachments() {
  return isolated(db_->getAll(
      "SELECT \n    *\nFROM\n    " + tableName_ +
          " \nWHERE \n    state = ?\n    OR state = ?\n    OR state = ?\nORDER BY \n    "
          "timestamp ASC",
      activeAttachmentStates(), &Attachment::fromCursor));
}

awaitable<bool> AttachmentContext::deleteArchivedAttachments(ArchivePageCallback callback) {
  auto trim = [](const AttachmentContext& context,
                 ArchivePageCallback callback) -> awaitable<bool> {
    // Reading and deleting in one transaction removes exactly the rows that are archived at
    // that moment; the files go afterwards, and only those of removed rows.
    std::vector<Attachment> page =
        co_await context.db()->writeTransaction([&](Transaction& transaction) {
          return takeArchivePage(transaction, context.tableName(), context.maxArchivedCount());
        });
    // Computed before the move below gives the page away. Exactly 1000 rows yield false even if
    // none are left; the next call then gets an empty page and returns true.
    const bool complete = static_cast<std::int64_t>(page.size()) < kArchivePageSize;
    co_await callback(std::move(page));
    co_return complete;
  };
  return isolated(trim(*this, std::move(callback)));
}

awaitable<void> AttachmentContext::clearQueue() {
  return isolated(executeStatement(db_, "DELETE FROM " + tableName_, {}));
}

Attachment AttachmentContext::upsertAttachment(const Attachment& attachment,
                                               ConnectionContext& context) const {
  const std::int64_t timestamp = nowMilliseconds();
  // REPLACE removes the row with the same id and inserts a new one, so a column left out of the
  // list would lose its stored value. The parameters must follow the column list, which differs
  // from the constructor's order.
  context.execute(
      "INSERT OR REPLACE INTO \n    " + tableName_ +
          " (id, timestamp, filename, local_uri, media_type, size, state, has_synced, "
          "meta_data) \nVALUES\n    (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {attachment.id(), timestamp, attachment.filename(), attachment.localUri(),
       attachment.mediaType(), attachment.size(), rawValue(attachment.state()),
       attachment.hasSynced().value_or(false), attachment.metaData()});
  return attachment;
}

}  // namespace dz::engine
