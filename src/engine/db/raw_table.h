#pragma once
// RawTable: a table whose synced rows the application stores in a table of its own, through
// SQL statements it supplies (`put` to store a row, `delete` to remove one, `clear` to empty the
// table). With a schema it also names the table, the synced columns and the table options.
//
// Plain values, compared by value; safe to share between threads.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/db/table_options.h"

namespace dz::engine {

// One parameter of a raw-table statement: a column of the synced row, the row's id, or the
// rest of the row (its columns not named otherwise).
class PendingStatementParameter {
 public:
  enum class Kind { column, id, rest };

  static PendingStatementParameter column(std::string name) {
    return PendingStatementParameter(Kind::column, std::move(name));
  }
  static PendingStatementParameter id() { return PendingStatementParameter(Kind::id, {}); }
  static PendingStatementParameter rest() { return PendingStatementParameter(Kind::rest, {}); }

  Kind kind() const { return kind_; }
  // The column name of a `column` parameter; empty for the others.
  const std::string& columnName() const { return columnName_; }

  friend bool operator==(const PendingStatementParameter&,
                         const PendingStatementParameter&) = default;

 private:
  PendingStatementParameter(Kind kind, std::string columnName)
      : kind_(kind), columnName_(std::move(columnName)) {}

  Kind kind_;
  std::string columnName_;
};

struct PendingStatement {
  std::string sql;
  // One per statement parameter, in order.
  std::vector<PendingStatementParameter> parameters;

  friend bool operator==(const PendingStatement&, const PendingStatement&) = default;
};

struct RawTableSchema {
  std::optional<std::string> tableName;  // nullopt: the raw table's own name
  std::optional<std::vector<std::string>> syncedColumns;
  TableOptions options;

  friend bool operator==(const RawTableSchema&, const RawTableSchema&) = default;
};

struct RawTable {
  RawTable(std::string name, std::optional<PendingStatement> put,
           std::optional<PendingStatement> delete_, std::optional<std::string> clear)
      : name(std::move(name)),
        put(std::move(put)),
        delete_(std::move(delete_)),
        clear(std::move(clear)) {}
  RawTable(std::string name, std::optional<RawTableSchema> schema,
           std::optional<PendingStatement> put, std::optional<PendingStatement> delete_,
           std::optional<std::string> clear)
      : name(std::move(name)),
        schema(std::move(schema)),
        put(std::move(put)),
        delete_(std::move(delete_)),
        clear(std::move(clear)) {}

  // The raw table alone as compact JSON text, in the form the schema's JSON gives it.
  std::string jsonDescription() const;

  std::string name;
  std::optional<RawTableSchema> schema;
  std::optional<PendingStatement> put;
  std::optional<PendingStatement> delete_;  // the statement that removes a synced row
  std::optional<std::string> clear;

  friend bool operator==(const RawTable&, const RawTable&) = default;
};

}  // namespace dz::engine
