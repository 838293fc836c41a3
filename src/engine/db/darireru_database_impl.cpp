#include "engine/db/darireru_database_impl.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/async/cancellation.h"
#include "engine/db/connection_context.h"
#include "engine/db/darireru_error.h"
#include "engine/db/database_location.h"
#include "engine/db/pool_opener.h"
#include "engine/db/schema_json.h"
#include "engine/status/core_sync_status.h"

namespace dz::engine {

namespace {

constexpr std::string_view kLogTag = "DarireruDatabase";
constexpr std::string_view kInMemoryName = ":memory:";

std::string textColumn(const SqlCursor& cursor) { return cursor.getString(0); }

// The schema's JSON text as the core reads it.
std::string schemaText(const Schema& schema) {
  nlohmann::ordered_json json = schema;  // an unserializable index throws its own DarireruError
  try {
    return json.dump();
  } catch (const nlohmann::json::type_error&) {
    // Names that are not valid UTF-8 cannot be written as JSON text.
    throw DarireruError::operationFailed("Could not serialize schema");
  }
}

}  // namespace

DarireruDatabaseImpl::DarireruDatabaseImpl(std::shared_ptr<LoggerProtocol> logger,
                                           ActiveDatabaseGroup group,
                                           std::shared_ptr<SharedSyncStatus> syncStatus,
                                           std::optional<std::string> dbFilename,
                                           std::shared_ptr<SQLiteConnectionPoolProtocol> pool,
                                           Schema schema, platform::AppPaths paths)
    : logger_(std::move(logger)),
      group_(std::move(group)),
      syncStatus_(std::move(syncStatus)),
      dbFilename_(std::move(dbFilename)),
      pool_(std::move(pool)),
      schema_(std::move(schema)),
      paths_(std::move(paths)) {}

Schema DarireruDatabaseImpl::schema() const {
  return schema_.withLock([](const Schema& current) { return current; });
}

boost::asio::awaitable<void> DarireruDatabaseImpl::initializeIfNeeded() {
  co_await initializer_.initializeIfNeeded([this] { return initializeDatabase(); });
}

boost::asio::awaitable<std::string> DarireruDatabaseImpl::initializeDatabase() {
  std::string coreVersion = co_await pool_->write([this](const NativeConnectionLease& lease) {
    return withLeaseContext(lease, [this](ConnectionContext& context) {
      std::string sqliteVersion = context.get("SELECT sqlite_version()", textColumn);
      std::string version = context.get("SELECT darireru_rs_version()", textColumn);
      logger_->debug("Opened connection. SQLite version " + sqliteVersion +
                         ", Darireru SQLite core extension " + version,
                     std::string(kLogTag));
      context.execute("SELECT darireru_init()");
      return version;
    });
  });
  const Schema current = schema();
  bool installed = false;
  co_await replaceSchema(current, installed);
  co_await refreshOfflineStatus();
  co_return coreVersion;
}

boost::asio::awaitable<void> DarireruDatabaseImpl::replaceSchema(const Schema& schema,
                                                                  bool& installed) {
  installed = false;
  const std::string text = schemaText(schema);
  co_await pool_->withAllConnections(
      [&text, &installed](const NativeConnectionLease& writer,
                          const std::vector<NativeConnectionLease>& readers) {
        writer.execute("SELECT darireru_replace_schema(?)", {DarireruDataType{text}});
        installed = true;
        // Each reader reloads the schema now, while it is held, rather than at its next use.
        for (const auto& reader : readers) reader.execute("pragma table_info('sqlite_master')");
      });
}

boost::asio::awaitable<void> DarireruDatabaseImpl::refreshOfflineStatus() {
  std::string text = co_await pool_->read([](const NativeConnectionLease& lease) {
    return withLeaseContext(lease, [](ConnectionContext& context) {
      return context.get("SELECT darireru_offline_sync_status()", textColumn);
    });
  });
  syncStatus_->replaceStatus(nlohmann::json::parse(text).get<CoreDownloadSyncStatus>());
}

boost::asio::awaitable<void> DarireruDatabaseImpl::writeLockErased(LeaseCallback callback) {
  auto self = shared_from_this();
  co_await initializeIfNeeded();
  co_await pool_->write(
      [&callback](const NativeConnectionLease& lease) { withLeaseContext(lease, callback); });
}

boost::asio::awaitable<void> DarireruDatabaseImpl::readLockErased(LeaseCallback callback) {
  auto self = shared_from_this();
  co_await initializeIfNeeded();
  co_await pool_->read(
      [&callback](const NativeConnectionLease& lease) { withLeaseContext(lease, callback); });
}

WatchHost DarireruDatabaseImpl::watchHost() {
  std::weak_ptr<SQLiteConnectionPoolProtocol> pool = pool_;
  return WatchHost{weak_from_this(), [pool] {
                     if (auto live = pool.lock()) return live->tableUpdates();
                     // The pool is gone, so no update can come: an ended stream.
                     return AsyncStream<TableNames>::make().first;
                   }};
}

AsyncStream<TableNames> DarireruDatabaseImpl::tableUpdates() { return watchHost().tableUpdates(); }

boost::asio::awaitable<void> DarireruDatabaseImpl::updateSchema(Schema schema) {
  auto self = shared_from_this();
  co_await initializeIfNeeded();
  // Exclusive, so that two updates never interleave their store and installation.
  co_await initializer_.exclusive([&]() -> boost::asio::awaitable<void> {
    if (group_.syncCoordinator().activeSync()) {
      throw DarireruError::operationFailed("Cannot update schema while connected");
    }
    Schema previous = schema_.withLock([&](Schema& current) { return std::exchange(current, schema); });
    std::exception_ptr failure;
    bool installed = false;
    try {
      co_await replaceSchema(schema, installed);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure && installed) std::rethrow_exception(failure);
    if (failure) {
      // The core installs a schema all or nothing, so when its installation failed the
      // database still has the previous one; keep it stored too, or a later sync would hand the
      // core a schema it never installed. A reader's failed reload comes after the installation:
      // the new schema stays stored, and that reader reloads it at its next statement.
      schema_.withLock([&](Schema& current) { current = std::move(previous); });
      std::rethrow_exception(failure);
    }
  });
}

boost::asio::awaitable<std::string> DarireruDatabaseImpl::getCoreVersion() {
  auto self = shared_from_this();
  co_await initializeIfNeeded();
  co_return initializer_.darireruVersion().value();
}

boost::asio::awaitable<void> DarireruDatabaseImpl::disconnect() {
  auto self = shared_from_this();
  co_await group_.syncCoordinator().disconnect();
}

boost::asio::awaitable<void> DarireruDatabaseImpl::disconnectAndClear(bool clearLocalOnlyTables,
                                                                       bool keepSyncedRows) {
  auto self = shared_from_this();
  // Clearing is how the application wipes a device, so a database whose initialisation fails
  // (a schema the core rejects, say) must still be clearable: only the core's own start-up is
  // needed for that.
  bool initialized = true;
  try {
    co_await initializeIfNeeded();
  } catch (...) {
    if (initializer_.isClosed() || isCancellation(std::current_exception())) throw;
    initialized = false;
  }
  co_await group_.syncCoordinator().disconnect();
  const std::int64_t flags = (clearLocalOnlyTables ? 1 : 0) + (keepSyncedRows ? 2 : 0);
  co_await pool_->write([&](const NativeConnectionLease& lease) {
    withLeaseContext(lease, [&](ConnectionContext& context) {
      if (!initialized) context.execute("SELECT darireru_init()");
      context.execute("SELECT darireru_clear(?)", {flags});
    });
  });
}

boost::asio::awaitable<void> DarireruDatabaseImpl::close() {
  auto self = shared_from_this();
  // Closing does not initialise first: a database that never opened, or whose initialisation
  // keeps failing, can still be closed (and its files deleted).
  // Awaited into a variable: GCC 12 miscompiles a co_await inside an if condition.
  const bool firstClose = co_await initializer_.markClosed();
  if (!firstClose) throwClosedDatabase();
  co_await group_.syncCoordinator().disconnect();
  co_await pool_->close();
}

boost::asio::awaitable<void> DarireruDatabaseImpl::close(bool deleteDatabase) {
  auto self = shared_from_this();
  co_await close();
  if (deleteDatabase) deleteDatabaseFiles();
}

void DarireruDatabaseImpl::deleteDatabaseFiles() const {
  // An in-memory database has no files; a file of that name in the directory is not its own.
  if (!dbFilename_ || *dbFilename_ == kInMemoryName) return;
  const std::filesystem::path directory = databaseDirectory(paths_);
  constexpr std::array<std::string_view, 4> suffixes{"", "-wal", "-shm", "-journal"};
  for (std::string_view suffix : suffixes) {
    const std::filesystem::path file = directory / (*dbFilename_ + std::string(suffix));
    if (std::filesystem::exists(file)) std::filesystem::remove(file);
  }
}

boost::asio::awaitable<void> DarireruDatabaseImpl::resolveOfflineSyncStatus() {
  auto self = shared_from_this();
  co_await initializeIfNeeded();
  if (group_.syncCoordinator().activeSync()) co_return;
  co_await refreshOfflineStatus();
}

boost::asio::awaitable<void> DarireruDatabaseImpl::waitForFirstSync() {
  auto self = shared_from_this();
  co_await initializeIfNeeded();
  auto updates = syncStatus_->updates();
  while (auto status = co_await updates.next()) {
    if ((*status)->hasSynced()) co_return;
  }
}

boost::asio::awaitable<void> DarireruDatabaseImpl::waitForFirstSync(BucketPriority priority) {
  auto self = shared_from_this();
  if (priority.priorityCode < 0) {
    throw DarireruError::operationFailed("Invalid bucket priority: " +
                                         std::to_string(priority.priorityCode));
  }
  co_await initializeIfNeeded();
  auto updates = syncStatus_->updates();
  while (auto status = co_await updates.next()) {
    if ((*status)->statusForPriority(priority).hasSynced.value_or(false)) co_return;
  }
}

}  // namespace dz::engine
