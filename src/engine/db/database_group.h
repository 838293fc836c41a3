#pragma once
// The process-wide registry of database groups: one group per database file, and every
// database object opened on that file shares the group's SyncCoordinator. Opening a second
// instance on a file logs a warning, since two instances over one file are usually a mistake
// of the application.
//
// A group lives as long as any database object holds it: the registry counts the handles of
// each group and forgets the group only when the last one is released. An instance opened
// later on the same file therefore always joins the coordinator that is still in use.
//
// Thread-safe: register() and the release of handles may happen on any threads at once.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/mutex.h"
#include "engine/db/sync_coordinator.h"
#include "engine/log/logger.h"

namespace dz::engine {

// What the instances of one database file share.
struct ActiveDatabaseGroupData {
  ActiveDatabaseGroupData(std::string identifier, std::shared_ptr<SyncCoordinator> coordinator)
      : identifier(std::move(identifier)), syncCoordinator(std::move(coordinator)) {}

  const std::string identifier;  // the database file name as given to the factory
  const std::shared_ptr<SyncCoordinator> syncCoordinator;
};

class DatabaseGroupCollection;

// The handle one database object holds on its group. Releasing it (destroying it) drops the
// object's share of the group. Move-only.
class ActiveDatabaseGroup {
 public:
  ActiveDatabaseGroup(ActiveDatabaseGroup&&) noexcept = default;
  ActiveDatabaseGroup& operator=(ActiveDatabaseGroup&&) noexcept;
  ActiveDatabaseGroup(const ActiveDatabaseGroup&) = delete;
  ActiveDatabaseGroup& operator=(const ActiveDatabaseGroup&) = delete;
  ~ActiveDatabaseGroup();

  const ActiveDatabaseGroupData& data() const { return *data_; }
  SyncCoordinator& syncCoordinator() const { return *data_->syncCoordinator; }

 private:
  friend class DatabaseGroupCollection;
  ActiveDatabaseGroup(std::shared_ptr<ActiveDatabaseGroupData> data,
                      std::weak_ptr<DatabaseGroupCollection> collection)
      : data_(std::move(data)), collection_(std::move(collection)) {}
  void release();

  std::shared_ptr<ActiveDatabaseGroupData> data_;
  std::weak_ptr<DatabaseGroupCollection> collection_;
};

class DatabaseGroupCollection : public std::enable_shared_from_this<DatabaseGroupCollection> {
 public:
  // The process-wide registry, created on first use (also when several threads ask at once).
  static std::shared_ptr<DatabaseGroupCollection> shared();

  // A new, empty registry: an in-memory database gets one of its own, since every in-memory
  // database is a database of its own.
  static std::shared_ptr<DatabaseGroupCollection> makePrivate();

  // Only makePrivate() can name the key, so registries are always owned by a shared_ptr.
  class ConstructionKey {
    friend class DatabaseGroupCollection;
    ConstructionKey() = default;
  };
  explicit DatabaseGroupCollection(ConstructionKey) {}
  DatabaseGroupCollection(const DatabaseGroupCollection&) = delete;
  DatabaseGroupCollection& operator=(const DatabaseGroupCollection&) = delete;

  // Joins the group of `identifier` (exact text equality), creating it with a new
  // SyncCoordinator when there is none. Joining an existing group logs, with the tag
  // "DatabaseGroupCollection", the warning that several instances were opened on one database.
  // Never throws except for want of memory. The logger must not call back into the registry.
  ActiveDatabaseGroup registerGroup(const std::string& identifier, LoggerProtocol& logger);

  // The number of groups currently registered.
  std::size_t groupCount();

 private:
  friend class ActiveDatabaseGroup;
  struct Entry {
    std::shared_ptr<ActiveDatabaseGroupData> data;
    std::size_t handles;
  };

  void release(const ActiveDatabaseGroupData& data);

  Mutex<std::vector<Entry>> groups_;  // in registration order
};

}  // namespace dz::engine
