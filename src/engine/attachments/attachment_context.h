#pragma once
// AttachmentContext: every statement the attachment queue runs against its table of attachment
// records (attachment_table.h). The queue's parts reach the table only through the one context
// of their queue, which the attachment service hands out (attachment_service.h).
//
// The context neither creates nor checks the table. The table name is put into every statement
// verbatim, unquoted: a name with spaces or quotes makes the statements fail.
//
// An actor: each asynchronous operation runs on the context's strand, shielded from the
// caller's cancellation (actor.h); while it waits for the database, other operations of the
// same context may run. Reads use the database's read connections, writes its one write
// connection. No operation catches anything: DarireruError of the database, SqlCursorError and
// AttachmentStateError of the row mapper and the errors of callbacks reach the caller
// unchanged; the transactional operations roll back on any failure. The properties never
// change and may be read from any thread. The context must outlive its operations.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/attachments/actor.h"
#include "engine/attachments/attachment.h"
#include "engine/db/connection_context.h"
#include "engine/db/darireru_database.h"
#include "engine/log/logger.h"

namespace dz::engine {

// The states with work pending, in the order the active queries bind them: queuedUpload,
// queuedDownload, queuedDelete.
SqlParameters activeAttachmentStates();

// A record computed from an earlier reading of the table, to be written only while its row is
// still in the state it was read in; a `readState` of nullopt means the row was absent and must
// still be.
struct GuardedAttachmentUpdate {
  Attachment attachment;
  std::optional<AttachmentState> readState;
};

class AttachmentContext {
 public:
  // Receives one page of archived records whose rows the trim has removed.
  using ArchivePageCallback = std::function<boost::asio::awaitable<void>(std::vector<Attachment>)>;

  // The number of archived records one trim removes at most.
  static constexpr std::int64_t kArchivePageSize = 1000;

  AttachmentContext(const boost::asio::any_io_executor& executor,
                    std::shared_ptr<DarireruDatabaseProtocol> db, std::string tableName,
                    std::shared_ptr<LoggerProtocol> logger, std::int64_t maxArchivedCount);
  AttachmentContext(const AttachmentContext&) = delete;
  AttachmentContext& operator=(const AttachmentContext&) = delete;

  const std::shared_ptr<DarireruDatabaseProtocol>& db() const { return db_; }
  const std::string& tableName() const { return tableName_; }
  // Handed out to the queue's parts; the context itself logs nothing.
  const std::shared_ptr<LoggerProtocol>& logger() const { return logger_; }
  // How many of the newest archived records an archive trim keeps.
  std::int64_t maxArchivedCount() const { return maxArchivedCount_; }

  // Deletes the row of `id`; a missing row is no error.
  boost::asio::awaitable<void> deleteAttachment(std::string id);

  // Sets the row's state to archived, leaving its timestamp alone; a missing row is no error.
  boost::asio::awaitable<void> ignoreAttachment(std::string id);

  // The record of `id`, or nullopt.
  boost::asio::awaitable<std::optional<Attachment>> getAttachment(std::string id);

  // Writes the record in a transaction of its own (upsertAttachment) and returns it unchanged,
  // with the timestamp the caller gave.
  boost::asio::awaitable<Attachment> saveAttachment(Attachment attachment);

  // Writes the records in list order in one transaction: all of them or none. An empty list
  // opens no transaction.
  boost::asio::awaitable<void> saveAttachments(std::vector<Attachment> attachments);

  // Like saveAttachments, but in the one transaction each record is written only when its row
  // is still as it was read (in `readState`, or still absent): a result computed from an older
  // reading never overwrites a change made meanwhile (a delete request, a reconciliation, a
  // pass). Returns the records written.
  boost::asio::awaitable<std::vector<Attachment>> saveAttachmentsIfUnchanged(
      std::vector<GuardedAttachmentUpdate> updates);

  // The ids of every record, in no particular order.
  boost::asio::awaitable<std::vector<std::string>> getAttachmentIds();

  // Every record, oldest write first.
  boost::asio::awaitable<std::vector<Attachment>> getAttachments();

  // The records in queuedUpload, queuedDownload or queuedDelete, oldest write first.
  boost::asio::awaitable<std::vector<Attachment>> getActiveAttachments();

  // Trims the archive by one page. In one transaction it reads the archived records after the
  // newest maxArchivedCount(), newest first, at most kArchivePageSize of them, and deletes
  // exactly those rows; then it awaits `callback` with them (also with an empty page), so the
  // caller removes files only of rows that are gone. Returns true when the page was not full
  // (nothing more to trim). A failing transaction leaves the table as it was and skips the
  // callback; the callback's error is thrown after the rows are gone.
  boost::asio::awaitable<bool> deleteArchivedAttachments(ArchivePageCallback callback);

  // Deletes every record.
  boost::asio::awaitable<void> clearQueue();

  // Writes `attachment` inside the caller's open transaction with "INSERT OR REPLACE", its
  // timestamp replaced by the current time in milliseconds since 1970 (a nullopt hasSynced is
  // stored as 0). Returns the record it was given, unchanged. Synchronous; runs on the
  // transaction's thread.
  Attachment upsertAttachment(const Attachment& attachment, ConnectionContext& context) const;

 private:
  template <typename T>
  boost::asio::awaitable<T> isolated(boost::asio::awaitable<T> work) {
    return onActor(strand_, std::move(work));
  }

  ActorStrand strand_;
  const std::shared_ptr<DarireruDatabaseProtocol> db_;
  const std::string tableName_;
  const std::shared_ptr<LoggerProtocol> logger_;
  const std::int64_t maxArchivedCount_;
};

}  // namespace dz::engine
