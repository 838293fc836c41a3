#pragma once
// Column: one declared column of a synced table, its name and its type. The primary-key
// column `id` (TEXT) is implicit and never declared.
//
// Plain values, compared by value; safe to share between threads.
#include <string>
#include <string_view>
#include <utility>

namespace dz::engine {

enum class ColumnData { text, integer, real };

// "text", "integer" or "real".
std::string_view toString(ColumnData type);

struct Column {
  Column(std::string name, ColumnData type) : name(std::move(name)), type(type) {}

  static Column text(std::string name) { return Column(std::move(name), ColumnData::text); }
  static Column integer(std::string name) { return Column(std::move(name), ColumnData::integer); }
  static Column real(std::string name) { return Column(std::move(name), ColumnData::real); }

  std::string name;
  ColumnData type;

  friend bool operator==(const Column&, const Column&) = default;
};

}  // namespace dz::engine
