/*
 * Applies put and remove operations to SQLite tables while counting, through ks_row_buckets, which
 * buckets still hold a row. Both apply overloads end in the same two paths: a put writes the row
 * and then records the holding bucket, and a remove drops that record and deletes the row once no
 * record is left. writerFor picks the destination by type, and a null writer means ks_untyped. The
 * statements are shared between calls, so each use resets its statement before binding.
 */
#include "sqlite_core/downloaded_rows.h"

#include <string_view>
#include <type_traits>
#include <variant>

namespace dz::core {

// The prepared statements and column names of one table. Parameter 1 of the upsert is the id and
// columns[i] is parameter i + 2, so `columns` must keep the order upsertSql used.
struct DownloadedRows::TableWriter {
  TableWriter(sqlite3* db, const std::string& upsertSql, const std::string& deleteSql,
              std::vector<std::string> columns)
      : upsert(db, upsertSql), remove(db, deleteSql), columns(std::move(columns)) {}

  // The upsert's parameter for the data key `key`, or 0 when it is no declared column. Keys
  // mostly arrive in column order, so the column after the last match is tried first.
  int parameterOf(std::string_view key) {
    // With columns a, b, c, key a gives 2 and moves `next` to 1, then b gives 3 without a search.
    // `next` carries over between rows; after c it is 3, so the next row's a is found by the scan,
    // which sets it back to 1.
    if (next < columns.size() && columns[next] == key) return static_cast<int>(2 + next++);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i] == key) {
        next = i + 1;
        return static_cast<int>(2 + i);
      }
    }
    // SQLite numbers parameters from 1, so 0 cannot be a real one. `next` stays put, so an ignored
    // key does not lose the place.
    return 0;
  }

  Statement upsert;
  Statement remove;
  std::vector<std::string> columns;
  std::size_t next = 0;
};

namespace {

// For columns a and b, quoting aside, this gives INSERT INTO t(id, a, b) VALUES (?, ?, ?) ON
// CONFLICT(id) DO UPDATE SET a = excluded.a, b = excluded.b. The conflict clause needs a primary
// key or unique constraint on id, or SQLite refuses to prepare it.
std::string upsertSql(const TableDefinition& table) {
  const std::string name = quoteIdentifier(table.localName());
  // DO UPDATE SET needs at least one assignment, so a table without columns ignores an existing id
  // instead.
  if (table.columns.empty()) return "INSERT OR IGNORE INTO " + name + "(id) VALUES (?)";
  std::string columns = "id";
  std::string values = "?";
  std::string updates;
  for (const ColumnDefinition& column : table.columns) {
    const std::string quoted = quoteIdentifier(column.name);
    columns += ", " + quoted;
    values += ", ?";
    updates += (updates.empty() ? "" : ", ") + quoted + " = excluded." + quoted;
  }
  return "INSERT INTO " + name + "(" + columns + ") VALUES (" + values +
         ") ON CONFLICT(id) DO UPDATE SET " + updates;
}

// Texts are bound straight from `value`, which therefore has to stay alive and unchanged until the
// statement has been stepped.
void bindValue(Statement& statement, int index, const RowValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          statement.bindNull(index);
        } else if constexpr (std::is_same_v<T, bool>) {
          statement.bindInt64(index, v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          statement.bindInt64(index, v);
        } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, double>) {
          // An integer beyond the int64 range is stored as the nearest REAL.
          statement.bindDouble(index, static_cast<double>(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
          statement.bindTextUncopied(index, v);
        } else {
          // What remains is RowValue::Nested, whose json is already serialized, so the column
          // receives JSON text.
          statement.bindTextUncopied(index, v.json);
        }
      },
      value.value);
}

}  // namespace

// `schema` is kept by reference and must outlive this object. Table statements are not prepared
// here but on the first use of their type.
DownloadedRows::DownloadedRows(sqlite3* db, const SchemaDefinition& schema)
    : db_(db),
      schema_(schema),
      hold_(db, "INSERT OR IGNORE INTO ks_row_buckets(row_type, row_id, bucket) VALUES (?, ?, ?)"),
      release_(db, "DELETE FROM ks_row_buckets WHERE row_type = ? AND row_id = ? AND bucket = ?"),
      stillHeld_(db, "SELECT 1 FROM ks_row_buckets WHERE row_type = ? AND row_id = ? LIMIT 1"),
      putUntyped_(db, "INSERT OR REPLACE INTO ks_untyped(type, id, data) VALUES (?, ?, ?)"),
      removeUntyped_(db, "DELETE FROM ks_untyped WHERE type = ? AND id = ?") {}

// Defined here because destroying the writers needs the complete TableWriter, which the header
// only declares.
DownloadedRows::~DownloadedRows() = default;

DownloadedRows::TableWriter* DownloadedRows::writerFor(std::string_view type) {
  if (const auto found = writers_.find(type); found != writers_.end()) return found->second.get();
  std::unique_ptr<TableWriter> writer;
  for (const TableDefinition& table : schema_.tables) {
    // Types match on `name`, while the SQL is built from localName().
    if (table.name != type || table.localOnly) continue;
    std::vector<std::string> columns;
    for (const ColumnDefinition& column : table.columns) columns.push_back(column.name);
    writer = std::make_unique<TableWriter>(
        db_, upsertSql(table), "DELETE FROM " + quoteIdentifier(table.localName()) + " WHERE id = ?",
        std::move(columns));
    break;
  }
  TableWriter* result = writer.get();
  // A null writer is cached too, so an unknown type searches the schema only once. The returned
  // pointer stays valid as the map grows, since the map owns the writer through a unique_ptr.
  writers_.emplace(type, std::move(writer));
  return result;
}

void DownloadedRows::apply(const std::string& bucket, const SyncOperation& op) {
  if (op.put) {
    put(bucket, op);
  } else {
    remove(bucket, op.type, op.id);
  }
}

void DownloadedRows::apply(const std::string& bucket, const PackedOp& op) {
  // A remove needs only type and id, so the packed views are passed on without unpacking.
  if (!op.put) return remove(bucket, op.type, op.id);
  TableWriter* writer = writerFor(op.type);
  // A type kept in ks_untyped is stored as its JSON, which the general form writes.
  if (writer == nullptr) return put(bucket, unpacked(op));
  Statement& upsert = writer->upsert;
  // SQLite refuses new bindings on a stepped statement until it is reset, and a reset alone keeps
  // the old bindings.
  upsert.reset();
  // As writeRow: declared columns the data does not name are NULL; a repeated key's last value
  // is bound last and counts.
  upsert.clearBindings();
  upsert.bindTextUncopied(1, op.id);
  using Kind = PackedValue::Kind;
  for (const auto& [key, value] : op.data) {
    const int parameter = writer->parameterOf(key);
    if (parameter == 0) continue;
    switch (value.kind) {
      case Kind::null: upsert.bindNull(parameter); break;
      case Kind::boolean: upsert.bindInt64(parameter, value.boolean ? 1 : 0); break;
      case Kind::integer: upsert.bindInt64(parameter, value.integer); break;
      // An integer beyond the int64 range is stored as the nearest REAL.
      case Kind::unsignedInteger:
        upsert.bindDouble(parameter, static_cast<double>(value.unsignedInteger));
        break;
      case Kind::real: upsert.bindDouble(parameter, value.real); break;
      case Kind::text:
      // Nested values were serialized when the op was packed, so they bind like plain text.
      case Kind::nested: upsert.bindTextUncopied(parameter, value.text); break;
    }
  }
  upsert.step();
  hold(bucket, op.type, op.id);
}

// Writes the row only and records no bucket, which lets adoptDeclaredTypes reuse it for rows that
// are merely moving.
void DownloadedRows::writeRow(TableWriter& writer, const SyncOperation& op) {
  Statement& upsert = writer.upsert;
  upsert.reset();
  // Declared columns the data does not name are NULL; where a key repeats, its last value is
  // bound last and counts.
  upsert.clearBindings();
  upsert.bindTextUncopied(1, op.id);
  for (const auto& [key, value] : op.data) {
    if (const int parameter = writer.parameterOf(key); parameter > 0) {
      bindValue(upsert, parameter, value);
    }
  }
  upsert.step();
}

void DownloadedRows::put(const std::string& bucket, const SyncOperation& op) {
  if (TableWriter* writer = writerFor(op.type)) {
    writeRow(*writer, op);
  } else {
    putUntyped_.reset();
    putUntyped_.bindText(1, op.type);
    putUntyped_.bindText(2, op.id);
    // The dumped string is a temporary that is gone before step() runs, so bindTextUncopied would
    // not do here.
    putUntyped_.bindText(3, rowObject(op.data).dump());
    putUntyped_.step();
  }
  hold(bucket, op.type, op.id);
}

void DownloadedRows::hold(const std::string& bucket, std::string_view type, std::string_view id) {
  hold_.reset();
  hold_.bindTextUncopied(1, type);
  hold_.bindTextUncopied(2, id);
  hold_.bindTextUncopied(3, bucket);
  hold_.step();
}

// The release must come before the check, or this bucket's own record would count as a holder. For
// a row held by A and B, removing it from A still finds B and returns; removing it from B then
// finds nothing and deletes the row.
void DownloadedRows::remove(const std::string& bucket, std::string_view type,
                            std::string_view id) {
  release_.reset();
  release_.bindText(1, type);
  release_.bindText(2, id);
  release_.bindText(3, bucket);
  release_.step();
  stillHeld_.reset();
  stillHeld_.bindText(1, type);
  stillHeld_.bindText(2, id);
  const bool held = stillHeld_.step();
  // Ends the read before the delete below; a SELECT that returned a row stays active until it is
  // reset.
  stillHeld_.reset();
  if (held) return;
  TableWriter* writer = writerFor(type);
  Statement& removal = writer != nullptr ? writer->remove : removeUntyped_;
  removal.reset();
  // A table's delete takes only the id, whereas ks_untyped is shared by many types and needs the
  // type as well.
  if (writer != nullptr) {
    removal.bindText(1, id);
  } else {
    removal.bindText(1, type);
    removal.bindText(2, id);
  }
  removal.step();
}

void DownloadedRows::removeBucket(const std::string& bucket) {
  // The rows are collected first because remove() deletes from ks_row_buckets, the very table this
  // query reads.
  std::vector<std::pair<std::string, std::string>> rows;
  {
    Statement held(db_, "SELECT row_type, row_id FROM ks_row_buckets WHERE bucket = ?");
    held.bindText(1, bucket);
    while (held.step()) rows.emplace_back(held.columnText(0), held.columnText(1));
  }
  for (const auto& [type, id] : rows) remove(bucket, type, id);
}

void DownloadedRows::removeUnheldLocalRows() {
  std::vector<std::pair<std::string, std::string>> unheld;
  {
    Statement written(db_,
                      "SELECT row_type, row_id FROM ks_updated_rows AS u WHERE NOT EXISTS "
                      "(SELECT 1 FROM ks_row_buckets AS b "
                      "WHERE b.row_type = u.row_type AND b.row_id = u.row_id)");
    while (written.step()) unheld.emplace_back(written.columnText(0), written.columnText(1));
  }
  for (const auto& [type, id] : unheld) {
    // Types the schema no longer declares as synced tables have no rows of ours to drop.
    TableWriter* writer = writerFor(type);
    if (writer == nullptr) continue;
    // The query has already shown that no bucket holds the row, so the delete runs directly,
    // without the release and check in remove().
    writer->remove.reset();
    writer->remove.bindText(1, id);
    writer->remove.step();
  }
  execute(db_, "DELETE FROM ks_updated_rows");
}

void DownloadedRows::adoptDeclaredTypes() {
  for (const TableDefinition& table : schema_.tables) {
    if (table.localOnly) continue;
    std::vector<SyncOperation> kept;
    {
      Statement untyped(db_, "SELECT id, data FROM ks_untyped WHERE type = ?");
      untyped.bindText(1, table.name);
      while (untyped.step()) {
        // With exceptions switched off, malformed JSON yields a discarded value, which the
        // is_object test rejects.
        nlohmann::json values = nlohmann::json::parse(untyped.columnText(1), nullptr, false);
        if (!values.is_object()) continue;
        kept.push_back({0, true, table.name, untyped.columnText(0), rowData(std::move(values))});
      }
    }
    if (kept.empty()) continue;
    // Never null here: this table is synced and has the name being looked up.
    TableWriter& writer = *writerFor(table.name);
    // writeRow rather than put, as bucket records are keyed by type and id and stay true when the
    // row changes tables.
    for (const SyncOperation& op : kept) writeRow(writer, op);
    Statement adopted(db_, "DELETE FROM ks_untyped WHERE type = ?");
    adopted.bindText(1, table.name);
    adopted.step();
  }
}

}  // namespace dz::core
