#pragma once
// DarireruDatabaseImpl: the database object the factory makes (database_factory.h): one local
// database file (or in-memory database), its connection pool, its schema, its sync status and
// its share of the file's instance group, whose SyncCoordinator knows whether a sync client runs
// on the file.
//
// Initialisation, run once by the first operation that needs it (see darireru_database.h), on
// the write lease: reads SQLite's and the sync core's versions, logs "Opened connection. SQLite
// version <v>, Darireru SQLite core extension <v>" at debug severity with the tag
// "DarireruDatabase", starts the core ("SELECT darireru_init()"); then installs the schema over
// every connection and replaces the whole sync status with the core's offline status.
//
// Releasing the last reference releases the pool, the status and the group handle without
// closing first; the pool then closes its connections itself.
//
// Thread-safe, like every DarireruDatabaseProtocol. Always owned by a shared_ptr: operations
// keep the object alive until they end.
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/async/mutex.h"
#include "engine/db/connection_pool.h"
#include "engine/db/darireru_database.h"
#include "engine/db/database_group.h"
#include "engine/db/database_initialization.h"
#include "engine/db/schema.h"
#include "engine/log/logger.h"
#include "engine/status/shared_sync_status.h"
#include "platform/app_paths.h"

namespace dz::engine {

class DarireruDatabaseImpl final : public DarireruDatabaseProtocol,
                                   public std::enable_shared_from_this<DarireruDatabaseImpl> {
 public:
  // Opens nothing. `dbFilename` is the file name given to the factory, absent for a database
  // made over a ready pool; with it, close(true) deletes the file and its companions in
  // databaseDirectory(paths).
  DarireruDatabaseImpl(std::shared_ptr<LoggerProtocol> logger, ActiveDatabaseGroup group,
                       std::shared_ptr<SharedSyncStatus> syncStatus,
                       std::optional<std::string> dbFilename,
                       std::shared_ptr<SQLiteConnectionPoolProtocol> pool, Schema schema,
                       platform::AppPaths paths = platform::AppPaths());
  DarireruDatabaseImpl(const DarireruDatabaseImpl&) = delete;
  DarireruDatabaseImpl& operator=(const DarireruDatabaseImpl&) = delete;

  std::shared_ptr<SyncStatus> currentStatus() const override { return syncStatus_; }
  std::shared_ptr<LoggerProtocol> logger() const override { return logger_; }
  boost::asio::awaitable<void> waitForFirstSync() override;
  boost::asio::awaitable<void> waitForFirstSync(BucketPriority priority) override;
  boost::asio::awaitable<void> updateSchema(Schema schema) override;
  boost::asio::awaitable<std::string> getCoreVersion() override;
  boost::asio::awaitable<void> disconnect() override;
  boost::asio::awaitable<void> disconnectAndClear(bool clearLocalOnlyTables,
                                                  bool keepSyncedRows) override;
  boost::asio::awaitable<void> close() override;
  boost::asio::awaitable<void> close(bool deleteDatabase) override;

  // The status object the sync client changes.
  const std::shared_ptr<SharedSyncStatus>& syncStatus() const { return syncStatus_; }
  // The schema the database installs, as last set by the factory or a successful updateSchema().
  Schema schema() const;
  // A new subscription to the sets of tables that each write lease changed (table_updates.h);
  // the sync client's upload loop wakes on those that name the upload queue.
  AsyncStream<TableNames> tableUpdates();
  // The coordinator of the database file, shared by every instance opened on it.
  SyncCoordinator& syncCoordinator() const { return group_.syncCoordinator(); }

  // Initialises if needed; then, unless a sync client runs on the file (whose own status
  // reports take precedence), replaces the whole sync status with the core's offline status.
  boost::asio::awaitable<void> resolveOfflineSyncStatus();

 protected:
  boost::asio::awaitable<void> writeLockErased(LeaseCallback callback) override;
  boost::asio::awaitable<void> readLockErased(LeaseCallback callback) override;
  WatchHost watchHost() override;

 private:
  boost::asio::awaitable<void> initializeIfNeeded();
  // The initialisation's work; returns the core's version.
  boost::asio::awaitable<std::string> initializeDatabase();
  // Installs `schema` on the writer, then makes every reader reload it, holding all
  // connections; the first failure is thrown. `installed` tells the caller whether the writer
  // took the schema before a failure.
  boost::asio::awaitable<void> replaceSchema(const Schema& schema, bool& installed);
  // Reads the core's offline status on a read lease and makes it the whole sync status.
  boost::asio::awaitable<void> refreshOfflineStatus();
  void deleteDatabaseFiles() const;

  const std::shared_ptr<LoggerProtocol> logger_;
  ActiveDatabaseGroup group_;
  const std::shared_ptr<SharedSyncStatus> syncStatus_;
  const std::optional<std::string> dbFilename_;
  DatabaseInitializationAction initializer_;
  const std::shared_ptr<SQLiteConnectionPoolProtocol> pool_;
  mutable Mutex<Schema> schema_;
  const platform::AppPaths paths_;
};

}  // namespace dz::engine
