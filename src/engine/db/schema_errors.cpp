/*
 * Builds the schema validation errors. Each TableError factory creates an error of its kind, moves
 * its arguments into the matching payload fields and then has describe() store the finished text,
 * which what() later returns without building anything. SchemaError does the same in its
 * constructor. Names go into the text unescaped, so code that needs them should read the payload
 * fields rather than parse the text.
 */
#include "engine/db/schema_errors.h"

#include <utility>

namespace dz::engine {

// Stores the text once, so the pointer what() returns stays valid while the error lives and is not
// modified. Equality ignores this text and compares kind and payload.
TableError& TableError::describe(std::string text) {
  description_ = "TableError." + std::move(text);
  return *this;
}

// The argument is moved into the error first, so the text must be built from error.tableName_; the
// parameter may be empty by then. The other factories follow the same order.
TableError TableError::tooManyColumns(std::string tableName, int count) {
  TableError error(Kind::tooManyColumns);
  error.tableName_ = std::move(tableName);
  error.count_ = count;
  error.describe("tooManyColumns(tableName: " + error.tableName_ +
                 ", count: " + std::to_string(count) + ")");
  return error;
}

TableError TableError::invalidTableName(std::string tableName) {
  TableError error(Kind::invalidTableName);
  error.tableName_ = std::move(tableName);
  error.describe("invalidTableName(tableName: " + error.tableName_ + ")");
  return error;
}

// Carries the view name alone: tableName() stays empty, so the error does not tell which table was
// at fault.
TableError TableError::invalidViewName(std::string viewName) {
  TableError error(Kind::invalidViewName);
  error.viewName_ = std::move(viewName);
  error.describe("invalidViewName(viewName: " + error.viewName_ + ")");
  return error;
}

TableError TableError::invalidColumnName(std::string tableName, std::string columnName) {
  TableError error(Kind::invalidColumnName);
  error.tableName_ = std::move(tableName);
  error.columnName_ = std::move(columnName);
  error.describe("invalidColumnName(tableName: " + error.tableName_ +
                 ", columnName: " + error.columnName_ + ")");
  return error;
}

TableError TableError::duplicateColumn(std::string tableName, std::string columnName) {
  TableError error(Kind::duplicateColumn);
  error.tableName_ = std::move(tableName);
  error.columnName_ = std::move(columnName);
  error.describe("duplicateColumn(tableName: " + error.tableName_ +
                 ", columnName: " + error.columnName_ + ")");
  return error;
}

// Only the table is recorded; columnName() stays empty for this kind.
TableError TableError::customIdColumn(std::string tableName) {
  TableError error(Kind::customIdColumn);
  error.tableName_ = std::move(tableName);
  error.describe("customIdColumn(tableName: " + error.tableName_ + ")");
  return error;
}

TableError TableError::duplicateIndex(std::string tableName, std::string indexName) {
  TableError error(Kind::duplicateIndex);
  error.tableName_ = std::move(tableName);
  error.indexName_ = std::move(indexName);
  error.describe("duplicateIndex(tableName: " + error.tableName_ +
                 ", indexName: " + error.indexName_ + ")");
  return error;
}

TableError TableError::invalidIndexName(std::string tableName, std::string indexName) {
  TableError error(Kind::invalidIndexName);
  error.tableName_ = std::move(tableName);
  error.indexName_ = std::move(indexName);
  error.describe("invalidIndexName(tableName: " + error.tableName_ +
                 ", indexName: " + error.indexName_ + ")");
  return error;
}

// The column comes before the index here, and all three arguments are strings, so swapping them
// would still compile. For t, c and i the text is "TableError.columnNotFound(tableName: t,
// columnName: c, indexName: i)".
TableError TableError::columnNotFound(std::string tableName, std::string columnName,
                                      std::string indexName) {
  TableError error(Kind::columnNotFound);
  error.tableName_ = std::move(tableName);
  error.columnName_ = std::move(columnName);
  error.indexName_ = std::move(indexName);
  error.describe("columnNotFound(tableName: " + error.tableName_ +
                 ", columnName: " + error.columnName_ + ", indexName: " + error.indexName_ + ")");
  return error;
}

TableError TableError::metadataForLocalTable(std::string tableName) {
  TableError error(Kind::metadataForLocalTable);
  error.tableName_ = std::move(tableName);
  error.describe("metadataForLocalTable(tableName: " + error.tableName_ + ")");
  return error;
}

TableError TableError::trackPreviousForLocalTable(std::string tableName) {
  TableError error(Kind::trackPreviousForLocalTable);
  error.tableName_ = std::move(tableName);
  error.describe("trackPreviousForLocalTable(tableName: " + error.tableName_ + ")");
  return error;
}

// The description reads the member name_, not the moved-from parameter, which works because the
// header declares name_ before description_. The kind's name is fixed in the text, so a second
// kind would need its own wording.
SchemaError::SchemaError(Kind kind, std::string name)
    : kind_(kind),
      name_(std::move(name)),
      description_("SchemaError.duplicateTableName(" + name_ + ")") {}

SchemaError SchemaError::duplicateTableName(std::string name) {
  return SchemaError(Kind::duplicateTableName, std::move(name));
}

}  // namespace dz::engine
