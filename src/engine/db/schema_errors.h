#pragma once
// The errors of schema validation. They carry no message text of their own: the case and its
// payload are the information. what() spells both out for logs, e.g.
// "TableError.tooManyColumns(tableName: t, count: 64)".
//
// Plain values; safe to pass between threads.
#include <exception>
#include <string>

namespace dz::engine {

class TableError : public std::exception {
 public:
  enum class Kind {
    tooManyColumns,
    invalidTableName,  // no check raises it
    invalidViewName,
    invalidColumnName,
    duplicateColumn,
    customIdColumn,
    duplicateIndex,
    invalidIndexName,
    columnNotFound,
    metadataForLocalTable,
    trackPreviousForLocalTable,
  };

  static TableError tooManyColumns(std::string tableName, int count);
  static TableError invalidTableName(std::string tableName);
  static TableError invalidViewName(std::string viewName);
  static TableError invalidColumnName(std::string tableName, std::string columnName);
  static TableError duplicateColumn(std::string tableName, std::string columnName);
  static TableError customIdColumn(std::string tableName);
  static TableError duplicateIndex(std::string tableName, std::string indexName);
  static TableError invalidIndexName(std::string tableName, std::string indexName);
  static TableError columnNotFound(std::string tableName, std::string columnName,
                                   std::string indexName);
  static TableError metadataForLocalTable(std::string tableName);
  static TableError trackPreviousForLocalTable(std::string tableName);

  Kind kind() const { return kind_; }
  // Payload fields; those a case does not carry are empty (count: 0).
  const std::string& tableName() const { return tableName_; }
  const std::string& viewName() const { return viewName_; }
  const std::string& columnName() const { return columnName_; }
  const std::string& indexName() const { return indexName_; }
  int count() const { return count_; }

  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const TableError& a, const TableError& b) {
    return a.kind_ == b.kind_ && a.tableName_ == b.tableName_ && a.viewName_ == b.viewName_ &&
           a.columnName_ == b.columnName_ && a.indexName_ == b.indexName_ &&
           a.count_ == b.count_;
  }

 private:
  explicit TableError(Kind kind) : kind_(kind) {}
  TableError& describe(std::string text);

  Kind kind_;
  std::string tableName_;
  std::string viewName_;
  std::string columnName_;
  std::string indexName_;
  int count_ = 0;
  std::string description_;
};

class SchemaError : public std::exception {
 public:
  enum class Kind { duplicateTableName };

  static SchemaError duplicateTableName(std::string name);

  Kind kind() const { return kind_; }
  // The duplicated table name.
  const std::string& name() const { return name_; }

  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const SchemaError& a, const SchemaError& b) {
    return a.kind_ == b.kind_ && a.name_ == b.name_;
  }

 private:
  SchemaError(Kind kind, std::string name);

  Kind kind_;
  std::string name_;
  std::string description_;
};

}  // namespace dz::engine
