#pragma once
// The schema JSON that darireru_replace_schema receives, read into plain values and checked.
// Checking happens before any table is touched, so a bad schema changes nothing.
//
// Values only; no database access, no shared state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dz::core {

enum class ColumnType { text, integer, real };

struct ColumnDefinition {
  std::string name;
  ColumnType type;
};

struct IndexedColumnDefinition {
  std::string column;
  bool ascending;
};

struct IndexDefinition {
  std::string name;
  std::vector<IndexedColumnDefinition> columns;
};

// Which previous values a queued change carries under "old".
struct PreviousValuesOption {
  // Absent: every declared column; present: only these columns, in this order.
  std::optional<std::vector<std::string>> columnFilter;
  // Only the columns an UPDATE changed (a DELETE always carries them all).
  bool onlyWhenChanged = false;
};

struct TableDefinition {
  // The synced name: the "type" of the table's queued changes.
  std::string name;
  // The name the table has in the database when it differs from `name`.
  std::optional<std::string> viewName;
  std::vector<ColumnDefinition> columns;
  std::vector<IndexDefinition> indexes;
  bool localOnly = false;
  bool insertOnly = false;
  bool includeMetadata = false;
  bool ignoreEmptyUpdate = false;
  std::optional<PreviousValuesOption> includeOld;

  // The table's name in the database: the view name when given, else the synced name.
  const std::string& localName() const { return viewName ? *viewName : name; }
};

struct SchemaDefinition {
  std::vector<TableDefinition> tables;
};

// SQLite passes at most 127 arguments to a function; a change's column object is built with one
// json_object call taking two arguments per column, which bounds a table to 63 columns.
inline constexpr std::size_t kMaxColumns = 63;

// The column that carries a change's "metadata" on tables that ask for it.
inline constexpr std::string_view kMetadataColumn = "_metadata";

// Reads and checks the schema JSON. Throws CoreError naming the first problem: malformed JSON, a
// missing or mistyped key, a declared `id` column, a duplicate table, column or index name (as
// SQLite compares names: without regard to ASCII case), an index or previous-value filter over an
// unknown column, more than kMaxColumns columns, or a table name reserved for the core ("ks_...")
// or for SQLite ("sqlite_..."). Raw tables are accepted and not read: their rows are stored by the
// application's own statements, not by tables the core creates.
SchemaDefinition parseSchema(std::string_view json);

}  // namespace dz::core
