#include "sqlite_core/schema_replacement.h"

#include <map>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "sqlite_core/core_error.h"
#include "sqlite_core/core_tables.h"
#include "sqlite_core/crud_triggers.h"
#include "sqlite_core/downloaded_rows.h"
#include "sqlite_core/queueing_suspended.h"
#include "sqlite_core/schema_definition.h"
#include "sqlite_core/sql.h"

namespace dz::core {
namespace {

constexpr std::string_view kIndexPrefix = "ks_index_";

const char* sqlType(ColumnType type) {
  switch (type) {
    case ColumnType::text:
      return "TEXT";
    case ColumnType::integer:
      return "INTEGER";
    case ColumnType::real:
      return "REAL";
  }
  return "TEXT";
}

// Column name and SQL type of every column the table must have besides `id`.
std::vector<std::pair<std::string, std::string>> physicalColumns(const TableDefinition& table) {
  std::vector<std::pair<std::string, std::string>> columns;
  for (const ColumnDefinition& c : table.columns) columns.emplace_back(c.name, sqlType(c.type));
  if (table.includeMetadata) columns.emplace_back(std::string(kMetadataColumn), "TEXT");
  return columns;
}

// The type ("table", "view", ...) of every object of the database, by name. Read once for a
// replacement rather than looked up table by table.
std::vector<std::pair<std::string, std::string>> existingObjects(sqlite3* db) {
  std::vector<std::pair<std::string, std::string>> objects;
  Statement all(db, "SELECT name, type FROM sqlite_master");
  while (all.step()) objects.emplace_back(all.columnText(0), all.columnText(1));
  return objects;
}

// The type of the object whose name SQL takes for `name`, if there is one.
std::optional<std::string> typeOf(const std::vector<std::pair<std::string, std::string>>& objects,
                                  std::string_view name) {
  for (const auto& [existing, type] : objects) {
    if (sameSqlName(existing, name)) return type;
  }
  return std::nullopt;
}

bool holdsUntypedRows(sqlite3* db) {
  Statement any(db, "SELECT 1 FROM ks_untyped LIMIT 1");
  return any.step();
}

void createOrExtendTable(sqlite3* db, const TableDefinition& table,
                         const std::vector<std::pair<std::string, std::string>>& objects) {
  const std::string quotedName = quoteIdentifier(table.localName());
  const auto existingType = typeOf(objects, table.localName());
  if (!existingType) {
    std::string sql = "CREATE TABLE " + quotedName + "(id TEXT PRIMARY KEY NOT NULL";
    for (const auto& [name, type] : physicalColumns(table))
      sql += ", " + quoteIdentifier(name) + " " + type;
    execute(db, sql + ")");
    return;
  }
  if (*existingType != "table") {
    throw CoreError("Cannot create table \"" + table.localName() + "\": a " + *existingType +
                    " of that name exists");
  }
  std::vector<std::string> existingColumns;
  Statement info(db, "SELECT name FROM pragma_table_info(?)");
  info.bindText(1, table.localName());
  while (info.step()) existingColumns.push_back(info.columnText(0));
  for (const auto& [name, type] : physicalColumns(table)) {
    bool present = false;
    for (const std::string& existing : existingColumns)
      present = present || sameSqlName(existing, name);
    if (!present) {
      execute(db,
              "ALTER TABLE " + quotedName + " ADD COLUMN " + quoteIdentifier(name) + " " + type);
    }
  }
}

// Index name -> CREATE INDEX statement, for every index of the schema. Index names are unique
// only within a table, so each is stored under a name that includes its table's.
std::map<std::string, std::string> declaredIndexes(const SchemaDefinition& schema) {
  std::map<std::string, std::string> indexes;
  for (const TableDefinition& table : schema.tables) {
    for (const IndexDefinition& index : table.indexes) {
      const std::string name = std::string(kIndexPrefix) + table.localName() + "_" + index.name;
      std::string sql = "CREATE INDEX " + quoteIdentifier(name) + " ON " +
                        quoteIdentifier(table.localName()) + "(";
      for (std::size_t i = 0; i < index.columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += quoteIdentifier(index.columns[i].column) +
               (index.columns[i].ascending ? " ASC" : " DESC");
      }
      sql += ")";
      for (const auto& [other, unused] : indexes) {
        if (sameSqlName(other, name)) {
          throw CoreError("Invalid schema: two indexes would both be stored as \"" + name + "\"");
        }
      }
      indexes.emplace(name, std::move(sql));
    }
  }
  return indexes;
}

// Drops the core's indexes that are no longer declared or whose definition changed, then creates
// the declared ones that are missing. Unchanged indexes are kept as they are, unrebuilt.
void replaceIndexes(sqlite3* db, const SchemaDefinition& schema) {
  std::map<std::string, std::string> missing = declaredIndexes(schema);
  std::vector<std::string> stale;
  {
    Statement existing(db,
                       "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                       "substr(name, 1, length(?1)) = ?1");
    existing.bindText(1, kIndexPrefix);
    while (existing.step()) {
      const std::string name = existing.columnText(0);
      const auto declared = missing.find(name);
      if (declared != missing.end() && declared->second == existing.columnText(1)) {
        missing.erase(declared);
      } else {
        stale.push_back(name);
      }
    }
  }
  for (const std::string& name : stale) execute(db, "DROP INDEX " + quoteIdentifier(name));
  for (const auto& [name, sql] : missing) execute(db, sql);
}

void replaceTriggers(sqlite3* db, const SchemaDefinition& schema) {
  std::vector<std::string> existing;
  {
    Statement triggers(db,
                       "SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                       "substr(name, 1, length(?1)) = ?1");
    triggers.bindText(1, kTriggerPrefix);
    while (triggers.step()) existing.push_back(triggers.columnText(0));
  }
  for (const std::string& name : existing) execute(db, "DROP TRIGGER " + quoteIdentifier(name));
  for (const TableDefinition& table : schema.tables) {
    for (const std::string& sql : crudTriggerStatements(table)) execute(db, sql);
  }
}

}  // namespace

void replaceSchema(sqlite3* db, ConnectionState& state, std::string_view json) {
  const SchemaDefinition& schema = state.parsedSchema(json);
  clientId(db);  // fails clearly when darireru_init() has not run
  inSavepoint(db, "ks_replace_schema", [&] {
    const auto objects = existingObjects(db);
    for (const TableDefinition& table : schema.tables) createOrExtendTable(db, table, objects);
    replaceIndexes(db, schema);
    replaceTriggers(db, schema);
    // Rows kept for undeclared types are rare (none on a new file): look for them only when
    // there are any.
    if (holdsUntypedRows(db)) {
      QueueingSuspended suspended(state);
      DownloadedRows(db, schema).adoptDeclaredTypes();
    }
    storeSchema(db, std::string(json));
  });
}

}  // namespace dz::core
