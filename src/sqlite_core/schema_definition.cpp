/*
 * Turns the schema text into a SchemaDefinition in one pass, and the first problem found ends it
 * with a CoreError. parseSchema checks the root and hands each table object to readTable, which
 * fills one TableDefinition through the smaller readers. Order matters there: names come first
 * because later messages quote them, and columns come before indexes and previous values, which
 * look names up in the columns already read. Context strings grow on the way down, so an error
 * says which table, index and column it is about.
 */
#include "sqlite_core/schema_definition.h"

#include <algorithm>

#include "sqlite_core/core_error.h"
#include "sqlite_core/sql.h"

namespace dz::core {
namespace {

using nlohmann::json;

// Being noreturn lets callers use a looked-up value right after their check, and lets
// readColumnType end without a return.
[[noreturn]] void invalid(const std::string& what) { throw CoreError("Invalid schema: " + what); }

// A name used in generated SQL: any text but the empty one and one holding a NUL, which SQLite
// would cut short.
std::string readName(const json& object, const char* key, const std::string& context) {
  // A missing key, a null and a non-text value all fail here, so a caller with an optional name
  // has to rule out absence and null first.
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) invalid(context + " needs a text \"" + key + "\"");
  std::string name = it->get<std::string>();
  if (name.empty() || name.find('\0') != std::string::npos) {
    invalid(context + " has an unusable \"" + key + "\"");
  }
  return name;
}

bool readFlag(const json& object, const char* key, bool fallback, const std::string& context) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) invalid(context + ": \"" + key + "\" must be true or false");
  return it->get<bool>();
}

// Returns a pointer into `object`, not a copy, so it is valid only while that JSON lives. Null
// stands for an absent key or a JSON null; an empty array comes back as a real pointer, and
// callers that need entries test for that themselves.
const json* readArray(const json& object, const char* key, const std::string& context) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  if (!it->is_array()) invalid(context + ": \"" + key + "\" must be an array");
  return &*it;
}

ColumnType readColumnType(const json& column, const std::string& context) {
  const auto it = column.find("type");
  if (it == column.end() || !it->is_string()) invalid(context + " needs a text \"type\"");
  const auto& type = it->get_ref<const std::string&>();
  if (sameSqlName(type, "text")) return ColumnType::text;
  if (sameSqlName(type, "integer")) return ColumnType::integer;
  if (sameSqlName(type, "real")) return ColumnType::real;
  invalid(context + " has the unknown type \"" + type + "\"");
}

// Compares prefixes as SQL names, so "KS_items" is reserved just as "ks_items" is, while "ks"
// alone is too short to match.
bool isReservedTableName(const std::string& name) {
  const auto startsWith = [&](std::string_view prefix) {
    return name.size() >= prefix.size() &&
           sameSqlName(std::string_view(name).substr(0, prefix.size()), prefix);
  };
  return startsWith("ks_") || startsWith("sqlite_");
}

// The implicit `id` counts as a column, so indexes may use it. `_metadata` does not, even on a
// table that tracks metadata, because it is never added to `columns`.
bool hasColumn(const TableDefinition& table, std::string_view name) {
  if (sameSqlName(name, "id")) return true;
  return std::any_of(table.columns.begin(), table.columns.end(),
                     [&](const ColumnDefinition& c) { return sameSqlName(c.name, name); });
}

void readColumns(const json& object, TableDefinition& table, const std::string& context) {
  const json* columns = readArray(object, "columns", context);
  if (columns == nullptr) return;
  if (columns->size() > kMaxColumns) {
    invalid(context + " declares " + std::to_string(columns->size()) + " columns; at most " +
            std::to_string(kMaxColumns) + " are supported");
  }
  for (const json& column : *columns) {
    if (!column.is_object()) invalid(context + ": every column must be an object");
    std::string name = readName(column, "name", context + ", column");
    const std::string columnContext = context + ", column \"" + name + "\"";
    // Must precede the duplicate check: hasColumn is true for `id`, which would otherwise be
    // reported as declared twice.
    if (sameSqlName(name, "id")) invalid(context + " declares the implicit column \"id\"");
    if (hasColumn(table, name)) invalid(columnContext + " is declared twice");
    table.columns.push_back({std::move(name), readColumnType(column, columnContext)});
  }
}

void readIndexes(const json& object, TableDefinition& table, const std::string& context) {
  const json* indexes = readArray(object, "indexes", context);
  if (indexes == nullptr) return;
  for (const json& index : *indexes) {
    if (!index.is_object()) invalid(context + ": every index must be an object");
    IndexDefinition definition{readName(index, "name", context + ", index"), {}};
    const std::string indexContext = context + ", index \"" + definition.name + "\"";
    // Looks only at this table's indexes, so two tables may each have an index of the same name.
    for (const IndexDefinition& other : table.indexes) {
      if (sameSqlName(other.name, definition.name)) invalid(indexContext + " is declared twice");
    }
    const json* columns = readArray(index, "columns", indexContext);
    if (columns == nullptr || columns->empty()) invalid(indexContext + " has no columns");
    for (const json& column : *columns) {
      if (!column.is_object()) invalid(indexContext + ": every column must be an object");
      std::string name = readName(column, "name", indexContext + ", column");
      if (!hasColumn(table, name)) {
        invalid(indexContext + " references the unknown column \"" + name + "\"");
      }
      definition.columns.push_back(
          {std::move(name), readFlag(column, "ascending", true, indexContext)});
    }
    table.indexes.push_back(std::move(definition));
  }
}

void readPreviousValues(const json& object, TableDefinition& table, const std::string& context) {
  const auto it = object.find("include_old");
  // Absent, null and false leave `includeOld` unset, and "include_old_only_when_changed" is then
  // not even looked at.
  if (it == object.end() || it->is_null() || (it->is_boolean() && !it->get<bool>())) return;
  PreviousValuesOption option;
  if (it->is_array()) {
    std::vector<std::string> filter;
    for (const json& name : *it) {
      if (!name.is_string()) invalid(context + ": \"include_old\" must list column names");
      const auto& column = name.get_ref<const std::string&>();
      // Every change carries the row's id anyway.
      if (sameSqlName(column, "id")) continue;
      if (!hasColumn(table, column)) {
        invalid(context + ": \"include_old\" names the unknown column \"" + column + "\"");
      }
      filter.push_back(column);
    }
    // The filter is set even when it ends up empty: ["id"] gives a present filter with no columns,
    // whereas true leaves it absent, which means every column.
    option.columnFilter = std::move(filter);
  } else if (!it->is_boolean()) {
    invalid(context + ": \"include_old\" must be true, false or an array of column names");
  }
  option.onlyWhenChanged = readFlag(object, "include_old_only_when_changed", false, context);
  table.includeOld = std::move(option);
}

TableDefinition readTable(const json& object) {
  if (!object.is_object()) invalid("every table must be an object");
  TableDefinition table;
  table.name = readName(object, "name", "a table");
  const std::string context = "table \"" + table.name + "\"";
  // Null counts as not given. It is tested here because readName would refuse it, and contains
  // comes first because [] on a const object needs an existing key.
  if (object.contains("view_name") && !object["view_name"].is_null()) {
    table.viewName = readName(object, "view_name", context);
  }
  // Tests the name used in the database, so a view name decides when there is one.
  if (isReservedTableName(table.localName())) {
    invalid(context + " uses the reserved name \"" + table.localName() + "\"");
  }
  readColumns(object, table, context);
  table.localOnly = readFlag(object, "local_only", false, context);
  table.insertOnly = readFlag(object, "insert_only", false, context);
  table.includeMetadata = readFlag(object, "include_metadata", false, context);
  table.ignoreEmptyUpdate = readFlag(object, "ignore_empty_update", false, context);
  // Needs both the columns and the flag, so it comes after them; without the flag, a table may
  // declare this column as its own.
  if (table.includeMetadata && hasColumn(table, kMetadataColumn)) {
    invalid(context + " declares \"" + std::string(kMetadataColumn) +
            "\", which metadata tracking adds itself");
  }
  readIndexes(object, table, context);
  readPreviousValues(object, table, context);
  return table;
}

}  // namespace

SchemaDefinition parseSchema(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    invalid(std::string("malformed JSON (") + e.what() + ")");
  }
  if (!root.is_object()) invalid("the schema must be a JSON object");
  const json* tables = readArray(root, "tables", "the schema");
  if (tables == nullptr) invalid("the schema needs a \"tables\" array");
  if (const auto raw = root.find("raw_tables");
      raw != root.end() && !raw->is_null() && !raw->is_array()) {
    invalid("the schema: \"raw_tables\" must be an array");
  }

  SchemaDefinition schema;
  for (const json& object : *tables) {
    TableDefinition table = readTable(object);
    for (const TableDefinition& other : schema.tables) {
      // Synced names clash only when identical, local names also when they differ in ASCII case.
      // "Items" and "items" can therefore both be synced names, provided their view names differ.
      if (other.name == table.name || sameSqlName(other.localName(), table.localName())) {
        invalid("two tables are named \"" + table.localName() + "\"");
      }
    }
    schema.tables.push_back(std::move(table));
  }
  return schema;
}

}  // namespace dz::core
