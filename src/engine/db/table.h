#pragma once
// Table: the declaration of one synced table for the sync core: its name, declared columns
// (the primary key `id` is implicit), indexes, options and an optional view name.
//
// An immutable value, compared by value (the compiled name pattern aside). Copies share one
// compiled pattern, which is safe to use from several threads at once.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

#include "engine/db/column.h"
#include "engine/db/table_index.h"
#include "engine/db/table_options.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace dz::engine {

class Table {
 public:
  Table(std::string name, std::vector<Column> columns, std::vector<Index> indexes = {},
        bool localOnly = false, bool insertOnly = false,
        std::optional<std::string> viewNameOverride = std::nullopt, bool trackMetadata = false,
        std::optional<TrackPreviousValuesOptions> trackPreviousValues = std::nullopt,
        bool ignoreEmptyUpdates = false);

  const std::string& name() const { return name_; }
  const std::vector<Column>& columns() const { return columns_; }
  const std::vector<Index>& indexes() const { return indexes_; }
  const TableOptions& options() const { return options_; }
  const std::optional<std::string>& viewNameOverride() const { return viewNameOverride_; }
  // The override when present, else the table's name.
  const std::string& viewName() const { return viewNameOverride_ ? *viewNameOverride_ : name_; }

  bool localOnly() const { return options_.localOnly; }
  bool insertOnly() const { return options_.insertOnly; }
  bool trackMetadata() const { return options_.trackMetadata; }
  const std::optional<TrackPreviousValuesOptions>& trackPreviousValues() const {
    return options_.trackPreviousValues;
  }
  bool ignoreEmptyUpdates() const { return options_.ignoreEmptyUpdates; }

  // True when `name` holds a character the engine does not accept in SQLite names: a quote of
  // either kind, %, a comma, a full stop, #, white space of any script or a square bracket.
  bool containsInvalidSqliteCharacters(std::string_view name) const;

  // Checks the table against the rules of a synced table, in order: at most 63 declared
  // columns, a valid view name override, no tracking on a local-only table, columns (no `id`,
  // no duplicates, valid names), indexes (unique valid names over known columns, `id`
  // included). Throws the first TableError found; touches no database.
  void validate() const;

  friend bool operator==(const Table& a, const Table& b);

 private:
  std::string name_;
  std::vector<Column> columns_;
  std::vector<Index> indexes_;
  TableOptions options_;
  std::optional<std::string> viewNameOverride_;
  std::shared_ptr<const icu::RegexPattern> invalidSqliteCharacters_;
};

}  // namespace dz::engine
