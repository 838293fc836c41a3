/*
 * Ties the attachment queue to its table: the constructor builds the one shared context, and the
 * watch turns changes of the table into lists of ids. Both use the same database and table name,
 * so a write made through the context to a pending record shows up in the watch.
 */
#include "engine/attachments/attachment_service.h"

#include <utility>

namespace dz::engine {

// The context is built from the members, not the parameters, which have been moved from by then.
// This relies on context_ being declared last in the class.
AttachmentServiceImpl::AttachmentServiceImpl(const boost::asio::any_io_executor& executor,
                                             std::shared_ptr<DarireruDatabaseProtocol> db,
                                             std::string tableName,
                                             std::shared_ptr<LoggerProtocol> logger,
                                             std::int64_t maxArchivedCount)
    : executor_(executor),
      strand_(boost::asio::make_strand(executor)),
      db_(std::move(db)),
      tableName_(std::move(tableName)),
      logger_(std::move(logger)),
      context_(std::make_shared<AttachmentContext>(executor, db_, tableName_, logger_,
                                                   maxArchivedCount)) {}

AsyncStream<std::vector<std::string>> AttachmentServiceImpl::watchActiveAttachmentIds() {
  logger_->info("Watching attachments...", logTag);
  // A table name cannot be bound as an SQL parameter, so it is joined into the text. The states
  // are bound, so activeAttachmentStates() must supply one value for each of the three
  // placeholders.
  return db_->watch(
      executor_,
      "SELECT \n    id \nFROM \n    " + tableName_ +
          "\nWHERE \n    state = ?\n    OR state = ?\n    OR state = ?\nORDER BY \n    "
          "timestamp ASC",
      activeAttachmentStates(),
      [](const SqlCursor& cursor) { return cursor.getString("id"); });
}

}  // namespace dz::engine
