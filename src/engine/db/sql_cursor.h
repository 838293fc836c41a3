#pragma once
// SqlCursor: the current row of a running query, as a row mapper sees it. Columns are read by
// zero-based index or by result-column name (the alias after AS, else the column's name; when
// two result columns share a name, the name denotes the last of them).
//
// A cursor is valid only while the mapper that received it runs, and only on that thread. It
// is reference counted: a mapper that keeps it (through shared_from_this()) and uses it after
// returning stops the program.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dz::engine {

// The error of the cursor getters. what() is "SqlCursorError:columnNotFound:<text>" or
// "SqlCursorError:nullValueFound:<text>".
class SqlCursorError : public std::exception {
 public:
  enum class Kind { columnNotFound, nullValueFound };

  static SqlCursorError columnNotFound(std::string text) {
    return SqlCursorError(Kind::columnNotFound, std::move(text));
  }
  static SqlCursorError nullValueFound(std::string text) {
    return SqlCursorError(Kind::nullValueFound, std::move(text));
  }

  Kind kind() const { return kind_; }
  // The column name (getters by name) or the index text (getters by index).
  const std::string& text() const { return text_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  SqlCursorError(Kind kind, std::string text);

  Kind kind_;
  std::string text_;
  std::string description_;
};

// Hashing that lets the name map be searched with a string_view without a copy.
struct ColumnNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};
using ColumnNameMap = std::unordered_map<std::string, int, ColumnNameHash, std::equal_to<>>;

// One column's value with the type SQLite holds it as. The numeric getters convert whatever is
// stored (the text 'abc' reads as 0, the real 2.5 as the integer 2); a reader that must tell a
// number from something else reads this instead.
struct StoredValue {
  enum class Type { null, integer, real, text, blob };
  Type type = Type::null;
  std::int64_t integer = 0;  // the value of an integer
  double real = 0;           // the value of a real, or of an integer as a double
};

class SqlCursor : public std::enable_shared_from_this<SqlCursor> {
 public:
  SqlCursor() = default;
  SqlCursor(const SqlCursor&) = delete;
  SqlCursor& operator=(const SqlCursor&) = delete;
  virtual ~SqlCursor() = default;

  // Getters by index. The plain ones fail with SqlCursorError::nullValueFound when the column
  // is NULL or the index is out of range; the optional ones return nullopt in both cases.
  virtual bool getBoolean(int index) const = 0;
  virtual std::optional<bool> getBooleanOptional(int index) const = 0;
  virtual double getDouble(int index) const = 0;
  virtual std::optional<double> getDoubleOptional(int index) const = 0;
  virtual std::int64_t getInt(int index) const = 0;
  virtual std::optional<std::int64_t> getIntOptional(int index) const = 0;
  virtual std::int64_t getInt64(int index) const = 0;
  virtual std::optional<std::int64_t> getInt64Optional(int index) const = 0;
  virtual std::string getString(int index) const = 0;
  virtual std::optional<std::string> getStringOptional(int index) const = 0;
  // The column as stored; Type::null for NULL and for an index out of range.
  virtual StoredValue getStoredValue(int index) const = 0;
  virtual int columnCount() const = 0;
  // Result-column name to index, built once per statement.
  virtual const ColumnNameMap& columnNames() const = 0;

  // Getters by name (exact, case-sensitive). An unknown name fails with
  // SqlCursorError::columnNotFound(name); a NULL in a plain getter fails with
  // SqlCursorError::nullValueFound(name). The optional getters fail only for an unknown name.
  bool getBoolean(std::string_view name) const;
  std::optional<bool> getBooleanOptional(std::string_view name) const;
  double getDouble(std::string_view name) const;
  std::optional<double> getDoubleOptional(std::string_view name) const;
  std::int64_t getInt(std::string_view name) const;
  std::optional<std::int64_t> getIntOptional(std::string_view name) const;
  std::int64_t getInt64(std::string_view name) const;
  std::optional<std::int64_t> getInt64Optional(std::string_view name) const;
  std::string getString(std::string_view name) const;
  std::optional<std::string> getStringOptional(std::string_view name) const;
  // Fails only for an unknown name.
  StoredValue getStoredValue(std::string_view name) const;

 private:
  int indexOf(std::string_view name) const;
  template <typename Getter>
  auto readNamed(std::string_view name, Getter getter) const;
};

}  // namespace dz::engine
