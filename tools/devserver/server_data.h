#pragma once
// ServerData: the development server's data set, in its own SQLite file (":memory:" for
// tests): one table per synced table of the app's schema, with the same names and columns, and
// the operation log the sync stream is made from.
//
// Every write of a row appends an operation (PUT with the row's whole state, or REMOVE) with
// the next op id to the log, under the bucket its table belongs to; the stream sends a client
// the operations after its position in each bucket. Op ids are handed out by the file's table
// of operations, never counted in memory. The log is also kept in memory as the stream sends it
// (OperationLog): read from the file when it is opened, and brought up to the file's last
// operation before each write and whenever lastOpId() is asked, so that a second server on the
// same file (another process, or another object) streams what the first logged, in the same
// order under the same op ids; a rollback forgets only its own operations. Write checkpoints
// are numbered per client, in the file.
//
// Every write is one transaction that takes the file's write lock before it reads anything: a
// row and its operation commit together, and two servers writing the same file at once each wait
// for the other's commit (up to kFileBusyWait) instead of failing.
//
// Thread-safe: every operation holds the object's lock.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/operation_log.h"
#include "engine/db/raw_sqlite_connection.h"

namespace dz::devserver {

struct BucketState {
  std::string name;
  int priority = 3;
  std::int64_t count = 0;  // operations of the bucket up to the checkpoint
};

// The fixture (as ServerData::seed takes it) with each value {"days_ago": N} of its rows replaced
// by the day text of N days before `today` (a day text), as seed() loads them: what a data set
// with relative dates holds once loaded on that day. Any other object naming "days_ago" throws
// std::invalid_argument.
nlohmann::json withRelativeDaysResolved(nlohmann::json fixture, const std::string& today);

class ServerData {
 public:
  // Opens (creating when needed) the file and its tables.
  explicit ServerData(const std::string& path);

  // Loads a fixture: {"buckets": [{"name", "priority", "tables": [...]}],
  // "tables": {table: [row, ...]}}. Every row needs a text "id"; a key that is no column of
  // the app's table, or a table that is not synced, throws std::invalid_argument. A value
  // {"days_ago": N} (N a whole number) is the day text of N days before the day of loading in
  // the device's zone, so that the ages of seeded orders stay as seeded; any other object naming
  // "days_ago" throws std::invalid_argument. All or nothing.
  void seed(const nlohmann::json& fixture);
  // Reads and loads a fixture file into a file that holds no operation yet; leaves one that
  // does as it is (another server on the same file may have loaded it first). True when loaded.
  bool seedFromFileIfEmpty(const std::string& path);

  // Adds or changes a bucket; `tables` are the tables whose rows go to it.
  void defineBucket(const std::string& name, int priority, const std::vector<std::string>& tables);

  // Writes a row (an object with "id") and logs its PUT, in one transaction (or, inside
  // inTransaction, in that one); returns the op id.
  std::int64_t putRow(const std::string& table, const nlohmann::json& row);
  // Deletes a row and logs its REMOVE, likewise; returns the op id.
  std::int64_t removeRow(const std::string& table, const std::string& id);
  // The row's current state as a JSON object (NULL columns as null), or nullopt when the table
  // holds no row with that id.
  std::optional<nlohmann::json> row(const std::string& table, const std::string& id) const;
  // The ids of the rows of `table` whose `column` holds `value`, in id order.
  std::vector<std::string> idsWhere(const std::string& table, const std::string& column,
                                    const std::string& value) const;
  // One more than the largest "number" of `table` (1 when it has none).
  std::int64_t nextNumber(const std::string& table) const;
  // Runs `writes` in one transaction (rolled back when it throws). Called inside another (from
  // `writes`), it is a step of that one: when it throws, its own writes are taken back and the
  // enclosing transaction goes on; they commit only with the enclosing one.
  void inTransaction(const std::function<void()>& writes);

  // The largest op id in the file, 0 when the log is empty.
  std::int64_t lastOpId() const;
  // Every bucket with its operation count up to `upTo`, by priority then name.
  std::vector<BucketState> buckets(std::int64_t upTo) const;
  // Calls `visit` with the operations of `bucket` with after < op id <= upTo, in op id order, at
  // most `limit`, in runs of `perRun` already serialised as a data line carries them (no copies:
  // the stream writes each run as it comes), while holding the object's lock; `visit` must not
  // call back into the object. Returns how many operations were visited.
  std::int64_t forEachOperationRun(const std::string& bucket, std::int64_t after,
                                   std::int64_t upTo, std::int64_t perRun, std::int64_t limit,
                                   const std::function<void(const OperationRun&)>& visit) const;

  // A new write checkpoint for the client, larger than every earlier one of it.
  std::int64_t newWriteCheckpoint(const std::string& clientId);
  // The client's latest write checkpoint, if it ever asked for one.
  std::optional<std::int64_t> writeCheckpoint(const std::string& clientId) const;

  // The number of rows in a data table.
  std::int64_t rowCount(const std::string& table) const;
  // Whether the data table holds a row with this id.
  bool hasRow(const std::string& table, const std::string& id) const;

  // The op ids of the app's mutations the server applied, kept in the same file so that another
  // server over it, and one started again on it, know them too. Recorded in the transaction that
  // applies the operation (or in one of its own outside inTransaction), so that an id commits
  // and is taken back with the operation's writes. Recording an id twice throws.
  bool opApplied(const std::string& opId) const;
  void recordOpApplied(const std::string& opId);

  // Pictures uploaded to the platform, by kind ("product", "cheque") and row id, kept in the
  // same file. Storing one replaces the one before; the result is its version, counted from 1
  // per kind and id.
  std::int64_t putPicture(const std::string& kind, const std::string& id, const std::string& bytes);
  // The stored picture's bytes, or nullopt when none was uploaded.
  std::optional<std::string> picture(const std::string& kind, const std::string& id) const;

  // The synced tables of the app's schema with their declared columns.
  const std::map<std::string, std::vector<std::string>>& tables() const { return columns_; }

 private:
  void execute(const std::string& sql);
  // inTransaction with the lock held: BEGIN IMMEDIATE ... COMMIT, or a savepoint when a
  // transaction is open already.
  void transactionLocked(const std::function<void()>& writes);
  // Loads a fixture in one transaction; with `onlyIfEmpty`, only when the file logged nothing
  // yet. True when loaded.
  bool load(const nlohmann::json& fixture, bool onlyIfEmpty);
  // Appends to the log the operations the file holds beyond its last one, in op id order.
  void catchUpLocked() const;
  std::int64_t appendOp(const std::string& table, const std::string& op, const std::string& id,
                        const std::optional<std::string>& data);
  std::int64_t putRowLocked(const std::string& table, const nlohmann::json& row);
  void defineBucketLocked(const std::string& name, int priority,
                          const std::vector<std::string>& tables);

  mutable std::recursive_mutex mutex_;
  engine::RawSqliteConnection connection_;
  // What the file's table of operations holds, as far as it was last read.
  mutable OperationLog log_;
  std::map<std::string, std::vector<std::string>> columns_;
  std::map<std::string, std::string> columnTypes_;  // "table.column" -> "text" | ...
};

}  // namespace dz::devserver
