#include "sqlite_core/downloaded_rows.h"

#include <limits>

namespace dz::core {

struct DownloadedRows::TableWriter {
  TableWriter(sqlite3* db, const std::string& upsertSql, const std::string& deleteSql,
              std::vector<std::string> columns)
      : upsert(db, upsertSql), remove(db, deleteSql), columns(std::move(columns)) {}

  Statement upsert;
  Statement remove;
  std::vector<std::string> columns;
};

namespace {

std::string upsertSql(const TableDefinition& table) {
  const std::string name = quoteIdentifier(table.localName());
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

void bindValue(Statement& statement, int index, const nlohmann::json* value) {
  using Type = nlohmann::json::value_t;
  if (value == nullptr) {
    statement.bindNull(index);
    return;
  }
  switch (value->type()) {
    case Type::string:
      statement.bindTextUncopied(index, value->get_ref<const std::string&>());
      return;
    case Type::number_integer:
      statement.bindInt64(index, value->get<std::int64_t>());
      return;
    case Type::number_unsigned: {
      const auto number = value->get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        statement.bindInt64(index, static_cast<std::int64_t>(number));
      } else {
        statement.bindDouble(index, static_cast<double>(number));
      }
      return;
    }
    case Type::number_float:
      statement.bindDouble(index, value->get<double>());
      return;
    case Type::boolean:
      statement.bindInt64(index, value->get<bool>() ? 1 : 0);
      return;
    case Type::null:
    case Type::discarded:
      statement.bindNull(index);
      return;
    case Type::array:
    case Type::object:
    case Type::binary:
      statement.bindText(index, value->dump());
      return;
  }
}

}  // namespace

DownloadedRows::DownloadedRows(sqlite3* db, const SchemaDefinition& schema)
    : db_(db),
      schema_(schema),
      hold_(db, "INSERT OR IGNORE INTO ks_row_buckets(row_type, row_id, bucket) VALUES (?, ?, ?)"),
      release_(db, "DELETE FROM ks_row_buckets WHERE row_type = ? AND row_id = ? AND bucket = ?"),
      stillHeld_(db, "SELECT 1 FROM ks_row_buckets WHERE row_type = ? AND row_id = ? LIMIT 1"),
      putUntyped_(db, "INSERT OR REPLACE INTO ks_untyped(type, id, data) VALUES (?, ?, ?)"),
      removeUntyped_(db, "DELETE FROM ks_untyped WHERE type = ? AND id = ?") {}

DownloadedRows::~DownloadedRows() = default;

DownloadedRows::TableWriter* DownloadedRows::writerFor(const std::string& type) {
  if (const auto found = writers_.find(type); found != writers_.end()) return found->second.get();
  std::unique_ptr<TableWriter> writer;
  for (const TableDefinition& table : schema_.tables) {
    if (table.name != type || table.localOnly) continue;
    std::vector<std::string> columns;
    for (const ColumnDefinition& column : table.columns) columns.push_back(column.name);
    writer = std::make_unique<TableWriter>(
        db_, upsertSql(table), "DELETE FROM " + quoteIdentifier(table.localName()) + " WHERE id = ?",
        std::move(columns));
    break;
  }
  TableWriter* result = writer.get();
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

void DownloadedRows::writeRow(TableWriter& writer, const SyncOperation& op) {
  Statement& upsert = writer.upsert;
  upsert.reset();
  upsert.bindTextUncopied(1, op.id);
  int index = 2;
  for (const std::string& column : writer.columns) {
    bindValue(upsert, index++, findValue(op.data, column));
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
    putUntyped_.bindText(3, rowObject(op.data).dump());
    putUntyped_.step();
  }
  hold_.reset();
  hold_.bindTextUncopied(1, op.type);
  hold_.bindTextUncopied(2, op.id);
  hold_.bindTextUncopied(3, bucket);
  hold_.step();
}

void DownloadedRows::remove(const std::string& bucket, const std::string& type,
                            const std::string& id) {
  release_.reset();
  release_.bindText(1, type);
  release_.bindText(2, id);
  release_.bindText(3, bucket);
  release_.step();
  stillHeld_.reset();
  stillHeld_.bindText(1, type);
  stillHeld_.bindText(2, id);
  const bool held = stillHeld_.step();
  stillHeld_.reset();
  if (held) return;
  TableWriter* writer = writerFor(type);
  Statement& removal = writer != nullptr ? writer->remove : removeUntyped_;
  removal.reset();
  if (writer != nullptr) {
    removal.bindText(1, id);
  } else {
    removal.bindText(1, type);
    removal.bindText(2, id);
  }
  removal.step();
}

void DownloadedRows::removeBucket(const std::string& bucket) {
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
        nlohmann::json values = nlohmann::json::parse(untyped.columnText(1), nullptr, false);
        if (!values.is_object()) continue;
        kept.push_back({0, true, table.name, untyped.columnText(0), rowData(std::move(values))});
      }
    }
    if (kept.empty()) continue;
    TableWriter& writer = *writerFor(table.name);
    for (const SyncOperation& op : kept) writeRow(writer, op);
    Statement adopted(db_, "DELETE FROM ks_untyped WHERE type = ?");
    adopted.bindText(1, table.name);
    adopted.step();
  }
}

}  // namespace dz::core
