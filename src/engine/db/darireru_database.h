#pragma once
// DarireruDatabaseProtocol: the database interface the application and the sync engine use: the
// query interface (query_interface.h), the sync status, schema updates, the core's version,
// stopping the sync client, clearing the synced state and closing.
//
// A database opens nothing when it is made. The first operation that needs it runs a one-time
// initialisation: it checks the connection, starts the sync core, installs the schema and reads
// the core's offline sync status into the status object. A failed initialisation fails that
// operation and is tried again, from the start, by the next one.
//
// Once closed, a database refuses every operation except disconnect() with
// DarireruError::operationFailed "Attempted to use closed Darireru database"; there is no
// reopening (make a new database instead).
//
// Thread-safe: every operation may be awaited from any number of tasks at once. The object must
// outlive every operation awaited on it.
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/db/query_interface.h"
#include "engine/db/schema.h"
#include "engine/log/logger.h"
#include "engine/status/bucket_priority.h"
#include "engine/status/sync_status.h"

namespace dz::engine {

class DarireruDatabaseProtocol : public Queries {
 public:
  // The database's sync status, shared with the sync client; read it and follow its updates.
  virtual std::shared_ptr<SyncStatus> currentStatus() const = 0;

  // The logger the database was made with; the engine's components log through it.
  virtual std::shared_ptr<LoggerProtocol> logger() const = 0;

  // Initialises if needed, then returns once the status shows a complete sync (at once when it
  // already does). Returns without error when the waiting task is cancelled.
  virtual boost::asio::awaitable<void> waitForFirstSync() = 0;

  // The same for the data of `priority`: returns once statusForPriority(priority) reports it
  // synced (an absent flag counts as not synced). A negative priority throws
  // DarireruError::operationFailed before anything happens.
  virtual boost::asio::awaitable<void> waitForFirstSync(BucketPriority priority) = 0;

  // Replaces the schema: the new schema is installed on the write connection and every read
  // connection reloads it. Throws DarireruError::operationFailed "Cannot update schema while
  // connected" while a sync client runs on the database file. When the installation fails, its
  // error is thrown and the database keeps the schema it had.
  virtual boost::asio::awaitable<void> updateSchema(Schema schema) = 0;

  // The sync core's version, as it reported it at initialisation.
  virtual boost::asio::awaitable<std::string> getCoreVersion() = 0;

  // Stops the sync client running on the database file, if any, and returns once it has ended.
  // Never throws; does not wait for initialisation and also works after close().
  virtual boost::asio::awaitable<void> disconnect() = 0;

  // Stops the sync client as disconnect() does, then clears the local sync data: the upload
  // queue and the sync state always; the rows of the local-only tables when
  // `clearLocalOnlyTables`; the rows of the synced tables unless `keepSyncedRows`. Also works
  // while initialisation keeps failing, as long as the database file can be opened.
  virtual boost::asio::awaitable<void> disconnectAndClear(bool clearLocalOnlyTables,
                                                          bool keepSyncedRows) = 0;

  // Closes the database: stops the sync client, waits for running leases to end and closes
  // every connection. Also works while initialisation keeps failing. Throws the closed-database
  // error when the database is already closed.
  virtual boost::asio::awaitable<void> close() = 0;

  // close(), then, when `deleteDatabase` is true and the database lives in a named file, removes
  // that file and its "-wal", "-shm" and "-journal" companions, in that order, skipping those
  // that do not exist. The first removal that fails throws std::filesystem::filesystem_error and
  // leaves the files after it; the database stays closed.
  virtual boost::asio::awaitable<void> close(bool deleteDatabase) = 0;

 protected:
  DarireruDatabaseProtocol() = default;
};

}  // namespace dz::engine
