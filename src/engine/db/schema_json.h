#pragma once
// The JSON form of the schema model, as the sync core reads it. Keys are written in a fixed
// order (the reader must not depend on it); a key whose value is absent is left out, never
// written as null.
//
//   schema:    {"tables": [table...], "raw_tables": [raw table...]}
//   table:     "name", "view_name" (override only), "columns", "indexes" (always), then the
//              option keys "local_only", "insert_only", "include_metadata",
//              "ignore_empty_update" and, only when previous values are kept, "include_old"
//              (the column filter, or true) and "include_old_only_when_changed"
//   column:    {"name", "type": "text"|"integer"|"real"}
//   index:     {"name", "columns": [{"name", "ascending", "type"}...]}
//   raw table: "name", "put", "delete", "clear" (each when present) and, with a schema,
//              "table_name" (defaulting to the name), "synced_columns" (when present) and the
//              option keys
//   statement: {"sql", "params": ["Id" | "Rest" | {"Column": name}...]}
//
// Encoding a table throws DarireruError::operationFailed "Unserializable schema: Index <index>
// references column <column> which does not exist in <table>" when an index names a column
// the table does not declare (the implicit `id` included); this ends the encoding of the whole
// schema.
#include <nlohmann/json.hpp>

#include "engine/db/raw_table.h"
#include "engine/db/schema.h"
#include "engine/db/table.h"

namespace dz::engine {

void to_json(nlohmann::ordered_json& json, const Schema& schema);
void to_json(nlohmann::ordered_json& json, const Table& table);
void to_json(nlohmann::ordered_json& json, const RawTable& table);
void to_json(nlohmann::ordered_json& json, const PendingStatement& statement);

}  // namespace dz::engine
