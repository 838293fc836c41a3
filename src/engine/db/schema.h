#pragma once
// Schema: what the application declares to the sync engine: the synced tables and the raw
// tables. Built once at start-up and handed to the database; the database gives its JSON form
// (schema_json.h) to the sync core.
//
// An immutable value, compared by value; safe to share between threads.
#include <variant>
#include <vector>

#include "engine/db/raw_table.h"
#include "engine/db/table.h"

namespace dz::engine {

class Schema {
 public:
  // Sorts one list of tables of either kind into `tables` and `rawTables`, each keeping its
  // order in the list. Does not validate.
  explicit Schema(std::vector<std::variant<Table, RawTable>> tables);

  const std::vector<Table>& tables() const { return tables_; }
  const std::vector<RawTable>& rawTables() const { return rawTables_; }

  // Checks table names unique across tables and raw tables (SchemaError), every table
  // (Table::validate) and the options of every raw table that has a schema (TableError).
  // Throws the first problem found, in that order; raw tables without a schema are skipped.
  void validate() const;

  friend bool operator==(const Schema&, const Schema&) = default;

 private:
  std::vector<Table> tables_;
  std::vector<RawTable> rawTables_;
};

}  // namespace dz::engine
