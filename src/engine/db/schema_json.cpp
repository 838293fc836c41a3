/*
 * Encodes the schema model as JSON through to_json overloads that nlohmann/json finds by argument
 * type. The schema encoder converts each table and raw table in turn; a raw table's statements and
 * a table's indexes are encoded on the way down. Because ordered_json keeps insertion order, the
 * order of the assignments below is the order of the keys in the output. Tables and raw tables
 * share one routine for their option keys.
 */
#include "engine/db/schema_json.h"

#include <string>

#include "engine/db/darireru_error.h"

namespace dz::engine {

namespace {

using Json = nlohmann::ordered_json;

// Adds the keys directly to the caller's object, not to a nested one, so they follow whatever keys
// it already holds.
void writeOptions(Json& json, const TableOptions& options) {
  json["local_only"] = options.localOnly;
  json["insert_only"] = options.insertOnly;
  json["include_metadata"] = options.trackMetadata;
  json["ignore_empty_update"] = options.ignoreEmptyUpdates;
  if (options.trackPreviousValues) {
    const auto& previous = *options.trackPreviousValues;
    if (previous.columnFilter) {
      json["include_old"] = *previous.columnFilter;
    } else {
      // Without a filter, true takes the place of the column list.
      json["include_old"] = true;
    }
    json["include_old_only_when_changed"] = previous.onlyWhenChanged;
  }
}

// Looks each indexed column up among the table's declared columns, because the type written for it
// comes from that declaration. A name that is not found throws before anything is returned, so no
// partial index gets out.
Json indexJson(const Index& index, const Table& table) {
  Json columns = Json::array();
  for (const auto& indexed : index.columns) {
    const Column* declared = nullptr;
    for (const auto& column : table.columns()) {
      if (column.name == indexed.column) {
        declared = &column;
        break;
      }
    }
    if (declared == nullptr) {
      throw DarireruError::operationFailed("Unserializable schema: Index " + index.name +
                                           " references column " + indexed.column +
                                           " which does not exist in " + table.name());
    }
    Json column;
    column["name"] = indexed.column;
    column["ascending"] = indexed.ascending;
    column["type"] = toString(declared->type);
    columns.push_back(std::move(column));
  }
  Json json;
  json["name"] = index.name;
  json["columns"] = std::move(columns);
  return json;
}

}  // namespace

// nlohmann/json runs to_json on the object it is constructing; an exception thrown after that
// object was given contents would leak them. So each encoder builds its result on the side and
// moves it in only once nothing can fail any more.

void to_json(Json& json, const PendingStatement& statement) {
  // The order of the parameters is kept, as it ties each one to its place in the SQL. An id, a
  // column called qty and the rest become ["Id", {"Column": "qty"}, "Rest"].
  Json params = Json::array();
  for (const auto& parameter : statement.parameters) {
    switch (parameter.kind()) {
      case PendingStatementParameter::Kind::column:
        // The inner pair of a string and a value makes nlohmann/json build an object with one key
        // here, not an array.
        params.push_back(Json{{"Column", parameter.columnName()}});
        break;
      case PendingStatementParameter::Kind::id:
        params.push_back("Id");
        break;
      case PendingStatementParameter::Kind::rest:
        params.push_back("Rest");
        break;
    }
  }
  Json result = Json::object();
  result["sql"] = statement.sql;
  result["params"] = std::move(params);
  json = std::move(result);
}

void to_json(Json& json, const Table& table) {
  Json result = Json::object();
  result["name"] = table.name();
  if (table.viewNameOverride()) result["view_name"] = *table.viewNameOverride();
  Json columns = Json::array();
  for (const auto& column : table.columns()) {
    Json entry;
    entry["name"] = column.name;
    entry["type"] = toString(column.type);
    columns.push_back(std::move(entry));
  }
  result["columns"] = std::move(columns);
  Json indexes = Json::array();
  // An index with an undeclared column throws here, while json is still untouched.
  for (const auto& index : table.indexes()) indexes.push_back(indexJson(index, table));
  result["indexes"] = std::move(indexes);
  writeOptions(result, table.options());
  json = std::move(result);
}

void to_json(Json& json, const RawTable& table) {
  Json result = Json::object();
  result["name"] = table.name;
  // The assignment converts the statement through its own to_json overload, giving a nested object
  // with sql and params.
  if (table.put) result["put"] = *table.put;
  if (table.delete_) result["delete"] = *table.delete_;
  if (table.clear) result["clear"] = *table.clear;
  if (table.schema) {
    // Written whenever there is a schema: a raw table named a whose schema has no table name gets
    // "table_name": "a".
    result["table_name"] = table.schema->tableName ? *table.schema->tableName : table.name;
    if (table.schema->syncedColumns) result["synced_columns"] = *table.schema->syncedColumns;
    writeOptions(result, table.schema->options);
  }
  json = std::move(result);
}

void to_json(Json& json, const Schema& schema) {
  Json tables = Json::array();
  for (const auto& table : schema.tables()) tables.push_back(Json(table));
  Json rawTables = Json::array();
  for (const auto& table : schema.rawTables()) rawTables.push_back(Json(table));
  Json result = Json::object();
  result["tables"] = std::move(tables);
  result["raw_tables"] = std::move(rawTables);
  json = std::move(result);
}

// Converting *this picks the RawTable overload, so the text matches this table's entry in
// raw_tables. The indent of -1 keeps it on one line.
std::string RawTable::jsonDescription() const {
  // Texts that are not valid UTF-8 are written with U+FFFD rather than failing.
  return Json(*this).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace dz::engine
