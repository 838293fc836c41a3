#pragma once
// Index: a named index of a synced table over some of its columns, each ascending or
// descending, in index order.
//
// Plain values, compared by value; safe to share between threads.
#include <concepts>
#include <string>
#include <utility>
#include <vector>

namespace dz::engine {

struct IndexedColumn {
  std::string column;  // a column name of the same table
  bool ascending = true;

  friend bool operator==(const IndexedColumn&, const IndexedColumn&) = default;
};

struct Index {
  Index(std::string name, std::vector<IndexedColumn> columns)
      : name(std::move(name)), columns(std::move(columns)) {}

  // An index over one column, ascending. (A template, so that a braced list of names picks
  // the overload below.)
  template <std::convertible_to<std::string> Name>
  static Index ascending(std::string name, Name&& column) {
    return Index(std::move(name), {IndexedColumn{std::string(std::forward<Name>(column)), true}});
  }
  // An index over the columns in the given order, each ascending.
  static Index ascending(std::string name, std::vector<std::string> columns);

  std::string name;
  std::vector<IndexedColumn> columns;

  friend bool operator==(const Index&, const Index&) = default;
};

inline Index Index::ascending(std::string name, std::vector<std::string> columns) {
  std::vector<IndexedColumn> indexed;
  indexed.reserve(columns.size());
  for (auto& column : columns) indexed.push_back(IndexedColumn{std::move(column), true});
  return Index(std::move(name), std::move(indexed));
}

}  // namespace dz::engine
