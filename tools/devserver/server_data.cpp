/*
 * Keeps the synced tables and the log of their changes in one SQLite file, with a copy of the log
 * in memory for streaming. A row write runs through transactionLocked(), changes the table, then
 * calls appendOp(), which inserts the operation and lets catchUpLocked() read it back into memory.
 * The copy is therefore filled only from the file, by op id, whichever server logged the
 * operation. Buckets must be defined before rows are written, because an operation is logged under
 * its table's bucket. Methods ending in Locked, and appendOp(), expect the caller to hold the
 * mutex.
 */
#include "devserver/server_data.h"

#include <fstream>
#include <stdexcept>

#include <sqlite3.h>

#include "devserver/busy_wait.h"
#include "engine/db/native_statement.h"
#include "model/day_text.h"
#include "store/local_schema.h"

namespace dz::devserver {
namespace {

using engine::DarireruDataType;
using engine::NativeSqliteStatement;
using engine::SqlParameterValues;

// Turns a JSON value into a statement parameter, with nullopt for NULL. A fraction meant for an
// integer column is cut toward zero, so 2.9 becomes 2 and -2.9 becomes -2. Arrays and objects are
// stored as their JSON text.
std::optional<DarireruDataType> sqlValue(const nlohmann::json& value, bool integerColumn) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return std::nullopt;
    case nlohmann::json::value_t::boolean:
      return DarireruDataType(static_cast<std::int64_t>(value.get<bool>() ? 1 : 0));
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return DarireruDataType(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_float:
      if (integerColumn) return DarireruDataType(static_cast<std::int64_t>(value.get<double>()));
      return DarireruDataType(value.get<double>());
    case nlohmann::json::value_t::string:
      return DarireruDataType(value.get<std::string>());
    default:
      return DarireruDataType(value.dump());
  }
}

// The row with each {"days_ago": N} replaced by the day N days before `today`, so that a data
// set can hold ages (a debt's, say) that stay what they are whenever it is loaded. An object that
// names "days_ago" in any other way is a mistake in the data set, not a value: it throws.
nlohmann::json withDaysResolved(const std::string& table, nlohmann::json row,
                                const std::string& today) {
  // Left for putRowLocked() to refuse, which names the table in its error.
  if (!row.is_object()) return row;
  for (auto it = row.begin(); it != row.end(); ++it) {
    const nlohmann::json& value = it.value();
    if (!value.is_object() || !value.contains("days_ago")) continue;
    const nlohmann::json& days = value["days_ago"];
    // Refuses {"days_ago": 1.5} as well as {"days_ago": 3, "x": 1}.
    if (value.size() != 1 || !days.is_number_integer()) {
      throw std::invalid_argument("Not a whole number of days in " + table + "." + it.key() +
                                  ": " + value.dump());
    }
    // With N = 3 this adds -3 days to today; a negative N gives a later day. The number is read
    // out before the assignment destroys the object that holds it.
    it.value() = model::addDaysToDayString(today, -days.get<std::int64_t>(), "");
  }
  return row;
}

void run(sqlite3* connection, const std::string& sql, const SqlParameterValues& values = {}) {
  auto statement = NativeSqliteStatement::prepare(connection, sql);
  statement.bind(values);
  while (statement.step()) {
  }
}

// Reads the first column of the first row only. No row gives nullopt, which callers turn into
// their own default.
std::optional<std::int64_t> queryInt(sqlite3* connection, const std::string& sql,
                                     const SqlParameterValues& values = {}) {
  auto statement = NativeSqliteStatement::prepare(connection, sql);
  statement.bind(values);
  if (!statement.step()) return std::nullopt;
  return statement.withCursor(
      [](const engine::SqlCursor& cursor) { return cursor.getInt64Optional(0); });
}

}  // namespace

// Works on its own copy of the fixture, so the caller's keeps its relative days. A fixture without
// "tables" throws.
nlohmann::json withRelativeDaysResolved(nlohmann::json fixture, const std::string& today) {
  for (auto& [table, rows] : fixture.at("tables").items()) {
    for (auto& row : rows) row = withDaysResolved(table, std::move(row), today);
  }
  return fixture;
}

ServerData::ServerData(const std::string& path)
    : connection_(engine::RawSqliteConnection::open(
          path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX)) {
  // The server's grant store, and another server started on the same file, write it through
  // connections of their own: every statement here waits its turn, the first ones included.
  waitForTheFileWhenBusy(connection_.connection());
  // Builds the file's tables and the two column maps from the same schema. The maps later decide
  // which table and column names may be put into SQL text, where names cannot be bound as
  // parameters.
  for (const auto& table : store::buildSyncSchema().tables()) {
    // A local-only table gets neither a table in the file nor an entry in the maps, so later calls
    // that name it are refused.
    if (table.localOnly()) continue;
    std::string sql = "CREATE TABLE IF NOT EXISTS " + table.name() + " (id TEXT PRIMARY KEY";
    auto& names = columns_[table.name()];
    for (const auto& column : table.columns()) {
      names.push_back(column.name);
      const std::string type(engine::toString(column.type));
      columnTypes_[table.name() + "." + column.name] = type;
      sql += ", " + column.name + " " + type;
    }
    execute(sql + ")");
  }
  execute("PRAGMA journal_mode = WAL");
  // Ids start at 1, so a last op id of 0 means that nothing has been logged. The bucket is stored
  // with the operation, so moving a table to another bucket later leaves its earlier operations
  // where they were.
  execute(
      "CREATE TABLE IF NOT EXISTS sync_ops (op_id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "bucket TEXT NOT NULL, op TEXT NOT NULL, type TEXT NOT NULL, row_id TEXT NOT NULL, "
      "data TEXT)");
  execute("CREATE INDEX IF NOT EXISTS sync_ops_bucket ON sync_ops (bucket, op_id)");
  execute("CREATE TABLE IF NOT EXISTS sync_buckets (name TEXT PRIMARY KEY, priority INTEGER)");
  // The table name is the key, so a table belongs to one bucket at a time.
  execute(
      "CREATE TABLE IF NOT EXISTS sync_bucket_tables (table_name TEXT PRIMARY KEY, bucket TEXT)");
  execute(
      "CREATE TABLE IF NOT EXISTS write_checkpoints (client_id TEXT PRIMARY KEY, "
      "checkpoint INTEGER NOT NULL)");
  execute(
      "CREATE TABLE IF NOT EXISTS dev_pictures (kind TEXT NOT NULL, id TEXT NOT NULL, "
      "version INTEGER NOT NULL, bytes BLOB NOT NULL, PRIMARY KEY (kind, id))");
  execute("CREATE TABLE IF NOT EXISTS applied_mutation_ops (op_id TEXT PRIMARY KEY)");

  // A file written before holds operations already; they are streamed like new ones.
  catchUpLocked();
}

// Reads what lies past the end of the in-memory log: with the log at 7 and the file at 9,
// operations 8 and 9 are appended. Within a transaction this includes its own uncommitted
// operations. It is const because reading methods need it too, which is why log_ is mutable.
void ServerData::catchUpLocked() const {
  auto logged = NativeSqliteStatement::prepare(
      connection_.connection(),
      "SELECT op_id, bucket, op, type, row_id, data FROM sync_ops WHERE op_id > ? "
      "ORDER BY op_id");
  logged.bind({DarireruDataType(log_.lastOpId())});
  sqlite3_stmt* row = logged.handle();
  // The view points into SQLite's memory for the current row and is valid only until the next
  // step. The text is asked for before its length, so that the length is that of the UTF-8 form.
  auto text = [row](int column) {
    const auto* bytes = sqlite3_column_text(row, column);
    return std::string_view(reinterpret_cast<const char*>(bytes),
                            static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
  };
  while (logged.step()) {
    std::optional<std::string_view> data;
    // A REMOVE has NULL here. Its data stays nullopt, which keeps it apart from an empty text.
    if (sqlite3_column_type(row, 5) != SQLITE_NULL) data = text(5);
    log_.append(std::string(text(1)), sqlite3_column_int64(row, 0), text(2), text(3), text(4),
                data);
  }
}

void ServerData::execute(const std::string& sql) { run(connection_.connection(), sql); }

// The mutex is recursive, so the callback may call putRow(), removeRow() and the other public
// methods on the same thread; each of their transactions then becomes a savepoint in this one.
void ServerData::inTransaction(const std::function<void()>& writes) {
  std::lock_guard lock(mutex_);
  transactionLocked(writes);
}

void ServerData::transactionLocked(const std::function<void()>& writes) {
  // Inside a transaction already: a savepoint, so that a step that fails takes back its own
  // writes and leaves the enclosing transaction's to commit or roll back with it.
  const bool nested = sqlite3_get_autocommit(connection_.connection()) == 0;
  if (nested) {
    // The same name serves at any depth, since SQLite applies RELEASE and ROLLBACK TO to the most
    // recent savepoint of that name.
    execute("SAVEPOINT step");
  } else {
    // IMMEDIATE: the file's write lock is taken (waiting for another writer's commit) before
    // anything is read, so the transaction never reads a state that another writer's commit
    // makes stale, which SQLite would refuse to write on at once (SQLITE_BUSY_SNAPSHOT), without
    // waiting. What another server committed before this write began is taken in first, so that
    // a rollback forgets only this transaction's operations (no other write can commit while it
    // runs).
    execute("BEGIN IMMEDIATE");
    try {
      catchUpLocked();
    } catch (...) {
      // Without this the connection would stay inside the transaction, and the next write would
      // take itself for a nested step that nobody commits.
      if (sqlite3_get_autocommit(connection_.connection()) == 0) execute("ROLLBACK");
      throw;
    }
  }
  // Taken after the catch-up. If the log stood at 7, the catch-up brought it to 9 and the writes
  // added 10 and 11, a failure forgets 10 and 11 but keeps 8 and 9.
  const std::int64_t loggedBefore = log_.lastOpId();
  try {
    writes();
    // Inside the try, so that a COMMIT that fails is undone like a failed write.
    execute(nested ? "RELEASE step" : "COMMIT");
  } catch (...) {
    // The operations logged since it began are undone with it (their op ids will be handed out
    // again), so the stream must not send them.
    log_.forgetAfter(loggedBefore);
    // SQLite ends the whole transaction itself after some failures (a full disk, say); there is
    // nothing left to take back then, and the enclosing transaction learns it when it ends.
    if (sqlite3_get_autocommit(connection_.connection()) == 0) {
      if (nested) {
        // ROLLBACK TO undoes the writes but leaves the savepoint open; the RELEASE after it takes
        // it off the stack.
        execute("ROLLBACK TO step");
        execute("RELEASE step");
      } else {
        execute("ROLLBACK");
      }
    }
    // Passed on even for a nested step. The enclosing callback may catch it and go on, or let it
    // through and have the whole transaction rolled back.
    throw;
  }
}

void ServerData::seed(const nlohmann::json& fixture) { load(fixture, /*onlyIfEmpty=*/false); }

bool ServerData::load(const nlohmann::json& fixture, bool onlyIfEmpty) {
  // Done before the transaction starts, so a bad "days_ago" throws before the write lock is taken.
  const nlohmann::json resolved = withRelativeDaysResolved(fixture, model::todayDayString());
  bool loaded = false;
  inTransaction([&] {
    // Asked under the write lock and after the catch-up, so a load that another server committed
    // in the meantime is seen. Returning here commits an empty transaction and leaves loaded
    // false.
    if (onlyIfEmpty && log_.lastOpId() != 0) return;
    // Buckets come first because appendOp() throws for a table that has none.
    for (const auto& bucket : resolved.at("buckets")) {
      defineBucketLocked(bucket.at("name").get<std::string>(), bucket.value("priority", 3),
                         bucket.at("tables").get<std::vector<std::string>>());
    }
    // The JSON object yields its tables in name order, not in the order of the fixture's text, so
    // op ids follow table names and, within a table, the order of its rows.
    for (const auto& [table, rows] : resolved.at("tables").items()) {
      for (const auto& row : rows) putRowLocked(table, row);
    }
    loaded = true;
  });
  return loaded;
}

bool ServerData::seedFromFileIfEmpty(const std::string& path) {
  // Spares reading the file when there is nothing to do, so a missing seed file matters only while
  // the log is empty. load() asks again under the write lock, which is the check that decides.
  if (lastOpId() != 0) return false;
  std::ifstream file(path);
  if (!file) throw std::runtime_error("Cannot read the seed file " + path);
  return load(nlohmann::json::parse(file), /*onlyIfEmpty=*/true);
}

void ServerData::defineBucket(const std::string& name, int priority,
                              const std::vector<std::string>& tables) {
  std::lock_guard lock(mutex_);
  defineBucketLocked(name, priority, tables);
}

void ServerData::defineBucketLocked(const std::string& name, int priority,
                                    const std::vector<std::string>& tables) {
  run(connection_.connection(),
      "INSERT OR REPLACE INTO sync_buckets (name, priority) VALUES (?, ?)",
      {DarireruDataType(name), DarireruDataType(static_cast<std::int64_t>(priority))});
  // Replacing by table name moves a table here from the bucket it was in. A table that the list
  // leaves out keeps its bucket.
  for (const auto& table : tables) {
    if (!columns_.count(table)) throw std::invalid_argument("Not a synced table: " + table);
    run(connection_.connection(),
        "INSERT OR REPLACE INTO sync_bucket_tables (table_name, bucket) VALUES (?, ?)",
        {DarireruDataType(table), DarireruDataType(name)});
  }
}

// Has to run in the same transaction as the row change it records, so that neither commits without
// the other. If the table has no bucket, the throw takes the row change back too.
std::int64_t ServerData::appendOp(const std::string& table, const std::string& op,
                                  const std::string& id, const std::optional<std::string>& data) {
  // Read in a statement of its own that ends before the insert: no read is kept open across a
  // write.
  const std::string bucket = [&] {
    auto statement = NativeSqliteStatement::prepare(
        connection_.connection(), "SELECT bucket FROM sync_bucket_tables WHERE table_name = ?");
    statement.bind({DarireruDataType(table)});
    if (!statement.step()) throw std::invalid_argument("No bucket holds the table " + table);
    return statement.withCursor(
        [](const engine::SqlCursor& cursor) { return cursor.getString(0); });
  }();
  SqlParameterValues values{DarireruDataType(bucket), DarireruDataType(op), DarireruDataType(table),
                            DarireruDataType(id)};
  if (data) {
    values.emplace_back(DarireruDataType(*data));
  } else {
    // Binds NULL, which catchUpLocked() reads back as an operation without data.
    values.emplace_back(std::nullopt);
  }
  run(connection_.connection(),
      "INSERT INTO sync_ops (bucket, op, type, row_id, data) VALUES (?, ?, ?, ?, ?)", values);
  // SQLite keeps this value per connection, so an insert by another server cannot change it.
  const std::int64_t opId = sqlite3_last_insert_rowid(connection_.connection());
  // Read back with whatever another server logged before it, so that the log stays whole and in
  // op id order.
  catchUpLocked();
  return opId;
}

// Inside inTransaction() the id returned holds only if the enclosing transaction commits; after a
// rollback the same id goes to a later operation.
std::int64_t ServerData::putRow(const std::string& table, const nlohmann::json& row) {
  std::lock_guard lock(mutex_);
  std::int64_t opId = 0;
  transactionLocked([&] { opId = putRowLocked(table, row); });
  return opId;
}

std::int64_t ServerData::putRowLocked(const std::string& table, const nlohmann::json& row) {
  auto found = columns_.find(table);
  if (found == columns_.end()) throw std::invalid_argument("Not a synced table: " + table);
  if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) {
    throw std::invalid_argument("A row of " + table + " without a text id");
  }
  // An unknown key throws instead of being ignored, before anything is written.
  for (const auto& [key, value] : row.items()) {
    if (key != "id" && !columnTypes_.count(table + "." + key)) {
      throw std::invalid_argument("No column " + key + " in " + table);
    }
  }
  const std::string id = row["id"].get<std::string>();
  std::string sql = "INSERT OR REPLACE INTO " + table + " (id";
  std::string placeholders = "?";
  SqlParameterValues values{DarireruDataType(id)};
  nlohmann::ordered_json state = nlohmann::ordered_json::object();
  // Goes through the table's columns, not the row's keys, so a put replaces the row and does not
  // merge into it. With columns x and y, {"id": "a", "x": true} stores x = 1 and y = NULL and logs
  // {"x":1,"y":null}. The id is left out of that state because the operation carries it
  // separately.
  for (const auto& column : found->second) {
    sql += ", " + column;
    placeholders += ", ?";
    const nlohmann::json value = row.contains(column) ? row[column] : nlohmann::json();
    const bool integerColumn = columnTypes_[table + "." + column] == "integer";
    values.push_back(sqlValue(value, integerColumn));
    if (value.is_boolean()) {
      state[column] = value.get<bool>() ? 1 : 0;
    } else {
      state[column] = value;
    }
  }
  run(connection_.connection(), sql + ") VALUES (" + placeholders + ")", values);
  return appendOp(table, "PUT", id, state.dump());
}

// Does not look whether the row exists: removing an unknown id still logs a REMOVE and uses up an
// op id.
std::int64_t ServerData::removeRow(const std::string& table, const std::string& id) {
  std::lock_guard lock(mutex_);
  if (!columns_.count(table)) throw std::invalid_argument("Not a synced table: " + table);
  std::int64_t opId = 0;
  transactionLocked([&] {
    run(connection_.connection(), "DELETE FROM " + table + " WHERE id = ?",
        {DarireruDataType(id)});
    opId = appendOp(table, "REMOVE", id, std::nullopt);
  });
  return opId;
}

std::optional<nlohmann::json> ServerData::row(const std::string& table,
                                              const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto found = columns_.find(table);
  if (found == columns_.end()) throw std::invalid_argument("Not a synced table: " + table);
  auto statement = NativeSqliteStatement::prepare(connection_.connection(),
                                                  "SELECT * FROM " + table + " WHERE id = ?");
  statement.bind({DarireruDataType(id)});
  if (!statement.step()) return std::nullopt;
  sqlite3_stmt* handle = statement.handle();
  nlohmann::json row = nlohmann::json::object();
  for (int column = 0; column < sqlite3_column_count(handle); ++column) {
    const std::string name = sqlite3_column_name(handle, column);
    // The stored type picks the JSON type, so a boolean written by putRow() comes back as 1 or 0.
    // It is asked for before the value is read, since reading may convert the column.
    switch (sqlite3_column_type(handle, column)) {
      case SQLITE_INTEGER: row[name] = sqlite3_column_int64(handle, column); break;
      case SQLITE_FLOAT: row[name] = sqlite3_column_double(handle, column); break;
      case SQLITE_NULL: row[name] = nullptr; break;
      default:
        row[name] = std::string(
            reinterpret_cast<const char*>(sqlite3_column_text(handle, column)),
            static_cast<std::size_t>(sqlite3_column_bytes(handle, column)));
    }
  }
  return row;
}

std::vector<std::string> ServerData::idsWhere(const std::string& table, const std::string& column,
                                              const std::string& value) const {
  std::lock_guard lock(mutex_);
  // Checked because both names go into the SQL text. The id column is not in the map, so asking
  // for it throws.
  if (!columnTypes_.count(table + "." + column)) {
    throw std::invalid_argument("No column " + column + " in " + table);
  }
  auto statement = NativeSqliteStatement::prepare(
      connection_.connection(),
      "SELECT id FROM " + table + " WHERE " + column + " = ? ORDER BY id");
  // The value is bound as text, yet it also finds numbers: for an integer column SQLite converts
  // it before comparing, so "5" matches 5. NULL matches nothing.
  statement.bind({DarireruDataType(value)});
  std::vector<std::string> ids;
  while (statement.step()) {
    ids.push_back(
        statement.withCursor([](const engine::SqlCursor& cursor) { return cursor.getString(0); }));
  }
  return ids;
}

// With a largest number of 41 this gives 42. Nothing is reserved, so a caller that writes a row
// with the number should do both inside one inTransaction(), which keeps other writers out in
// between.
std::int64_t ServerData::nextNumber(const std::string& table) const {
  std::lock_guard lock(mutex_);
  if (!columnTypes_.count(table + ".number")) {
    throw std::invalid_argument("No column number in " + table);
  }
  return queryInt(connection_.connection(), "SELECT coalesce(max(number), 0) + 1 FROM " + table)
      .value_or(1);
}

std::int64_t ServerData::lastOpId() const {
  std::lock_guard lock(mutex_);
  // Brings in what other servers have committed since, so polling this method is enough to notice
  // their writes.
  catchUpLocked();
  return log_.lastOpId();
}

std::vector<BucketState> ServerData::buckets(std::int64_t upTo) const {
  std::lock_guard lock(mutex_);
  auto statement = NativeSqliteStatement::prepare(
      connection_.connection(), "SELECT name, priority FROM sync_buckets ORDER BY priority, name");
  std::vector<BucketState> found;
  while (statement.step()) {
    found.push_back(statement.withCursor([](const engine::SqlCursor& cursor) {
      return BucketState{cursor.getString(0), static_cast<int>(cursor.getInt64(1)), 0};
    }));
    // Counted in the in-memory log, which is not brought up to date here; upTo should therefore be
    // a value that lastOpId() returned.
    found.back().count = log_.count(found.back().name, upTo);
  }
  return found;
}

std::int64_t ServerData::forEachOperationRun(
    const std::string& bucket, std::int64_t after, std::int64_t upTo, std::int64_t perRun,
    std::int64_t limit, const std::function<void(const OperationRun&)>& visit) const {
  std::lock_guard lock(mutex_);
  // Also served from memory without reading the file, so the same holds for upTo as in buckets().
  return log_.forEachRun(bucket, after, upTo, perRun, limit, visit);
}

std::int64_t ServerData::newWriteCheckpoint(const std::string& clientId) {
  std::lock_guard lock(mutex_);
  // The count read back in the write's own transaction: another server's checkpoint for the
  // same client cannot come between them.
  std::int64_t checkpoint = 0;
  // A client's first call stores 1, the next 2, and so on. No operation is logged, so the last op
  // id stays as it is.
  transactionLocked([&] {
    run(connection_.connection(),
        "INSERT INTO write_checkpoints (client_id, checkpoint) VALUES (?, 1) "
        "ON CONFLICT (client_id) DO UPDATE SET checkpoint = checkpoint + 1",
        {DarireruDataType(clientId)});
    // The row was written just above in this transaction, so there is a value to dereference.
    checkpoint = *queryInt(connection_.connection(),
                           "SELECT checkpoint FROM write_checkpoints WHERE client_id = ?",
                           {DarireruDataType(clientId)});
  });
  return checkpoint;
}

std::optional<std::int64_t> ServerData::writeCheckpoint(const std::string& clientId) const {
  std::lock_guard lock(mutex_);
  return queryInt(connection_.connection(),
                  "SELECT checkpoint FROM write_checkpoints WHERE client_id = ?",
                  {DarireruDataType(clientId)});
}

std::int64_t ServerData::rowCount(const std::string& table) const {
  std::lock_guard lock(mutex_);
  if (!columns_.count(table)) throw std::invalid_argument("Not a synced table: " + table);
  return queryInt(connection_.connection(), "SELECT count(*) FROM " + table).value_or(0);
}

std::int64_t ServerData::putPicture(const std::string& kind, const std::string& id,
                                    const std::string& bytes) {
  std::lock_guard lock(mutex_);
  // The version read back in the write's own transaction, as a checkpoint is.
  std::int64_t version = 0;
  transactionLocked([&] {
    // On a conflict, version is the stored one and excluded.bytes the new picture: a second upload
    // for the same kind and id turns version 1 into 2 and replaces the bytes.
    run(connection_.connection(),
        "INSERT INTO dev_pictures (kind, id, version, bytes) VALUES (?, ?, 1, ?) "
        "ON CONFLICT (kind, id) DO UPDATE SET version = version + 1, bytes = excluded.bytes",
        {DarireruDataType(kind), DarireruDataType(id),
         DarireruDataType(engine::Bytes(bytes.begin(), bytes.end()))});
    version = queryInt(connection_.connection(),
                       "SELECT version FROM dev_pictures WHERE kind = ? AND id = ?",
                       {DarireruDataType(kind), DarireruDataType(id)})
                  .value_or(0);
  });
  return version;
}

std::optional<std::string> ServerData::picture(const std::string& kind,
                                               const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto statement = NativeSqliteStatement::prepare(
      connection_.connection(), "SELECT bytes FROM dev_pictures WHERE kind = ? AND id = ?");
  statement.bind({DarireruDataType(kind), DarireruDataType(id)});
  if (!statement.step()) return std::nullopt;
  // Read as a blob: the cursor's text reading repairs what is not UTF-8, which a picture is not.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.handle(), 0));
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement.handle(), 0));
  // SQLite returns a null pointer for a blob of length zero, so a picture stored empty comes back
  // as an empty string, while nullopt means that there is no such row.
  return bytes == nullptr ? std::string() : std::string(bytes, length);
}

// To apply a mutation once, call this, do the writes and call recordOpApplied() in one
// inTransaction(), so that no other server can apply it between the check and the record.
bool ServerData::opApplied(const std::string& opId) const {
  std::lock_guard lock(mutex_);
  return queryInt(connection_.connection(),
                  "SELECT count(*) FROM applied_mutation_ops WHERE op_id = ?",
                  {DarireruDataType(opId)})
             .value_or(0) > 0;
}

void ServerData::recordOpApplied(const std::string& opId) {
  std::lock_guard lock(mutex_);
  transactionLocked([&] {
    // A plain INSERT, so a repeated id breaks the primary key. The failure undoes only this step
    // when it runs inside another transaction.
    run(connection_.connection(), "INSERT INTO applied_mutation_ops (op_id) VALUES (?)",
        {DarireruDataType(opId)});
  });
}

bool ServerData::hasRow(const std::string& table, const std::string& id) const {
  std::lock_guard lock(mutex_);
  if (!columns_.count(table)) throw std::invalid_argument("Not a synced table: " + table);
  return queryInt(connection_.connection(), "SELECT count(*) FROM " + table + " WHERE id = ?",
                  {DarireruDataType(id)})
             .value_or(0) > 0;
}

}  // namespace dz::devserver
