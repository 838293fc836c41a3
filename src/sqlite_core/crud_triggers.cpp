#include "sqlite_core/crud_triggers.h"

#include <algorithm>

#include "sqlite_core/sql.h"

namespace dz::core {
namespace {

using Columns = std::vector<std::string>;

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string column(std::string_view row, const std::string& name) {
  return std::string(row) + "." + quoteIdentifier(name);
}

// A column value as it goes into an entry: REALs through ks_entry_value(), which keeps every
// digit that json_object would round away.
std::string entryValue(const std::string& value) { return "ks_entry_value(" + value + ")"; }

std::string changed(const std::string& name) {
  return column("NEW", name) + " IS NOT " + column("OLD", name);
}

// json_object('a', ks_entry_value(ROW."a"), 'b', ks_entry_value(ROW."b"), ...).
std::string objectOf(std::string_view row, const Columns& columns) {
  std::vector<std::string> pairs;
  for (const std::string& name : columns)
    pairs.push_back(quoteLiteral(name) + ", " + entryValue(column(row, name)));
  return "json_object(" + join(pairs, ", ") + ")";
}

// The object of ROW's values of the columns whose value the UPDATE changed, in column order:
// ks_changed_object('a', ROW."a", OTHER."a", ...), where OTHER is the other of NEW and OLD. A
// call takes at most 127 arguments, so every 42 columns the object so far is passed on to a
// further call.
std::string changedObjectOf(std::string_view row, const Columns& columns) {
  if (columns.empty()) return "json_object()";
  constexpr std::size_t kColumnsPerCall = 42;
  const std::string_view other = row == "NEW" ? "OLD" : "NEW";
  std::string object;
  for (std::size_t start = 0; start < columns.size(); start += kColumnsPerCall) {
    std::vector<std::string> arguments;
    if (!object.empty()) arguments.push_back(object);
    for (std::size_t i = start; i < std::min(columns.size(), start + kColumnsPerCall); ++i) {
      arguments.push_back(quoteLiteral(columns[i]) + ", " + column(row, columns[i]) + ", " +
                          column(other, columns[i]));
    }
    object = "ks_changed_object(" + join(arguments, ", ") + ")";
  }
  return object;
}

Columns declaredColumns(const TableDefinition& table) {
  Columns names;
  for (const ColumnDefinition& c : table.columns) names.push_back(c.name);
  return names;
}

Columns previousValueColumns(const TableDefinition& table) {
  if (table.includeOld && table.includeOld->columnFilter) return *table.includeOld->columnFilter;
  return declaredColumns(table);
}

// Adds "metadata" when the row's metadata column is not NULL: merging {"metadata": NULL} removes
// nothing from an entry that has no such key, so the key is written only when there is a value.
std::string withMetadata(const TableDefinition& table, std::string entry) {
  if (!table.includeMetadata) return entry;
  return "json_patch(" + entry + ", json_object('metadata', " +
         column("NEW", std::string(kMetadataColumn)) + "))";
}

std::string trigger(const TableDefinition& table, std::string_view kind, std::string_view timing,
                    const std::string& condition, const std::string& body) {
  return "CREATE TRIGGER " +
         quoteIdentifier(std::string(kTriggerPrefix) + std::string(kind) + "_" +
                         table.localName()) +
         " " + std::string(timing) + " ON " + quoteIdentifier(table.localName()) +
         " FOR EACH ROW WHEN " + condition + " BEGIN " + body + "; END";
}

std::string queue(const std::string& entry) {
  return "INSERT INTO ks_crud(tx_id, data) VALUES (ks_tx_id(), " + entry + ")";
}

// Queues `entry` and remembers ROW's id as written locally, so the next whole checkpoint can
// drop the row when no bucket holds it.
std::string queueAndRemember(const TableDefinition& table, std::string_view row,
                             const std::string& entry) {
  return queue(entry) + "; INSERT OR IGNORE INTO ks_updated_rows(row_type, row_id) VALUES (" +
         quoteLiteral(table.name) + ", " + std::string(row) + ".id)";
}

std::string entryStart(const TableDefinition& table, std::string_view op, std::string_view row) {
  return "'op', '" + std::string(op) + "', 'type', " + quoteLiteral(table.name) + ", 'id', " +
         std::string(row) + ".id";
}

}  // namespace

std::vector<std::string> crudTriggerStatements(const TableDefinition& table) {
  if (table.localOnly) return {};
  const Columns columns = declaredColumns(table);
  std::vector<std::string> statements;

  const std::string insertEntry = withMetadata(
      table, "json_object(" + entryStart(table, "PUT", "NEW") + ", 'data', " +
                 objectOf("NEW", columns) + ")");
  // An insert-only table's rows only travel up; the server is not expected to send them back,
  // so they are not remembered for removal.
  statements.push_back(trigger(
      table, "insert", "AFTER INSERT", "ks_queueing()",
      table.insertOnly ? queue(insertEntry) : queueAndRemember(table, "NEW", insertEntry)));
  if (table.insertOnly) return statements;

  std::string old;
  if (table.includeOld) {
    old = table.includeOld->onlyWhenChanged ? changedObjectOf("OLD", previousValueColumns(table))
                                            : objectOf("OLD", previousValueColumns(table));
    old = ", 'old', " + old;
  }
  std::string updateCondition = "ks_queueing()";
  if (table.ignoreEmptyUpdate) {
    std::vector<std::string> changes;
    for (const std::string& name : columns) changes.push_back(changed(name));
    updateCondition += changes.empty() ? " AND 0" : " AND (" + join(changes, " OR ") + ")";
  }
  statements.push_back(trigger(
      table, "update", "AFTER UPDATE", updateCondition,
      queueAndRemember(table, "NEW",
                       withMetadata(table, "json_object(" + entryStart(table, "PATCH", "NEW") +
                                               ", 'data', " + changedObjectOf("NEW", columns) +
                                               old + ")"))));

  std::string deletedOld;
  if (table.includeOld) deletedOld = ", 'old', " + objectOf("OLD", previousValueColumns(table));
  statements.push_back(
      trigger(table, "delete", "AFTER DELETE", "ks_queueing()",
              queueAndRemember(table, "OLD",
                               "json_object(" + entryStart(table, "DELETE", "OLD") + deletedOld +
                                   ")")));

  statements.push_back(trigger(
      table, "id", "BEFORE UPDATE OF id", "NEW.id IS NOT OLD.id",
      "SELECT RAISE(ABORT, " +
          quoteLiteral("Cannot change the id of a row of the synced table " + table.name) + ")"));
  return statements;
}

}  // namespace dz::core
