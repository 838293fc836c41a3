// Validation of the schema model: the rules a synced table must satisfy before the sync core
// can build it. Each check throws the first problem it finds; nothing is changed or logged.
#include <string>
#include <unordered_set>

#include "engine/db/schema.h"
#include "engine/db/schema_errors.h"

namespace dz::engine {

namespace {

constexpr std::size_t kMaxDeclaredColumns = 63;

// A local-only table is never uploaded, so tracking previous values or metadata for it has no
// meaning. Previous values are reported first.
void checkLocalOnlyTracking(const TableOptions& options, const std::string& tableName) {
  if (!options.localOnly) return;
  if (options.trackPreviousValues) throw TableError::trackPreviousForLocalTable(tableName);
  if (options.trackMetadata) throw TableError::metadataForLocalTable(tableName);
}

}  // namespace

void Table::validate() const {
  if (columns_.size() > kMaxDeclaredColumns) {
    throw TableError::tooManyColumns(name_, static_cast<int>(columns_.size()));
  }
  if (viewNameOverride_ && containsInvalidSqliteCharacters(*viewNameOverride_)) {
    throw TableError::invalidViewName(*viewNameOverride_);
  }
  checkLocalOnlyTracking(options_, name_);

  std::unordered_set<std::string> knownColumns{"id"};
  for (const auto& column : columns_) {
    if (column.name == "id") throw TableError::customIdColumn(name_);
    if (knownColumns.contains(column.name)) throw TableError::duplicateColumn(name_, column.name);
    if (containsInvalidSqliteCharacters(column.name)) {
      throw TableError::invalidColumnName(name_, column.name);
    }
    knownColumns.insert(column.name);
  }

  std::unordered_set<std::string> indexNames;
  for (const auto& index : indexes_) {
    if (indexNames.contains(index.name)) throw TableError::duplicateIndex(name_, index.name);
    if (containsInvalidSqliteCharacters(index.name)) {
      throw TableError::invalidIndexName(name_, index.name);
    }
    for (const auto& indexed : index.columns) {
      if (!knownColumns.contains(indexed.column)) {
        throw TableError::columnNotFound(name_, indexed.column, index.name);
      }
    }
    indexNames.insert(index.name);
  }
}

void Schema::validate() const {
  std::unordered_set<std::string> tableNames;
  for (const auto& table : tables_) {
    if (!tableNames.insert(table.name()).second) {
      throw SchemaError::duplicateTableName(table.name());
    }
    table.validate();
  }
  for (const auto& raw : rawTables_) {
    if (!raw.schema) continue;
    const std::string& tableName = raw.schema->tableName ? *raw.schema->tableName : raw.name;
    if (!tableNames.insert(tableName).second) throw SchemaError::duplicateTableName(tableName);
    // Reported under the raw table's own name, whatever table its schema names.
    checkLocalOnlyTracking(raw.schema->options, raw.name);
  }
}

}  // namespace dz::engine
