/*
 * Reads columns by name on top of the virtual getters that take an index. Each named getter hands
 * readNamed() a lambda; readNamed() finds the index through columnNames(), runs the lambda and
 * rewrites a cursor error so that it carries the name.
 */
#include "engine/db/sql_cursor.h"

namespace dz::engine {

SqlCursorError::SqlCursorError(Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)) {
  // Built once here because what() is noexcept and returns a pointer into this string. A null in
  // column qty gives "SqlCursorError:nullValueFound:qty".
  description_ = kind_ == Kind::columnNotFound ? "SqlCursorError:columnNotFound:"
                                               : "SqlCursorError:nullValueFound:";
  description_ += text_;
}

int SqlCursor::indexOf(std::string_view name) const {
  const ColumnNameMap& names = columnNames();
  auto found = names.find(name);
  if (found == names.end()) throw SqlCursorError::columnNotFound(std::string(name));
  return found->second;
}

// Runs an index getter for the named column. The index getters report a NULL (or a bad index)
// with the index as text; callers of the name getters get the name instead.
template <typename Getter>
auto SqlCursor::readNamed(std::string_view name, Getter getter) const {
  // Outside the try, since an error from the lookup already carries the name.
  int index = indexOf(name);
  try {
    return getter(index);
  } catch (const SqlCursorError& error) {
    if (error.kind() == SqlCursorError::Kind::nullValueFound) {
      throw SqlCursorError::nullValueFound(std::string(name));
    }
    throw SqlCursorError::columnNotFound(std::string(name));
  }
}

// The int argument selects the virtual overload; passing the name on would call this getter again
// without end. The return type of readNamed() is deduced, so its definition must stay above these
// getters.
bool SqlCursor::getBoolean(std::string_view name) const {
  return readNamed(name, [this](int i) { return getBoolean(i); });
}
std::optional<bool> SqlCursor::getBooleanOptional(std::string_view name) const {
  return readNamed(name, [this](int i) { return getBooleanOptional(i); });
}
double SqlCursor::getDouble(std::string_view name) const {
  return readNamed(name, [this](int i) { return getDouble(i); });
}
std::optional<double> SqlCursor::getDoubleOptional(std::string_view name) const {
  return readNamed(name, [this](int i) { return getDoubleOptional(i); });
}
std::int64_t SqlCursor::getInt(std::string_view name) const {
  return readNamed(name, [this](int i) { return getInt(i); });
}
std::optional<std::int64_t> SqlCursor::getIntOptional(std::string_view name) const {
  return readNamed(name, [this](int i) { return getIntOptional(i); });
}
std::int64_t SqlCursor::getInt64(std::string_view name) const {
  return readNamed(name, [this](int i) { return getInt64(i); });
}
std::optional<std::int64_t> SqlCursor::getInt64Optional(std::string_view name) const {
  return readNamed(name, [this](int i) { return getInt64Optional(i); });
}
std::string SqlCursor::getString(std::string_view name) const {
  return readNamed(name, [this](int i) { return getString(i); });
}
std::optional<std::string> SqlCursor::getStringOptional(std::string_view name) const {
  return readNamed(name, [this](int i) { return getStringOptional(i); });
}
StoredValue SqlCursor::getStoredValue(std::string_view name) const {
  return readNamed(name, [this](int i) { return getStoredValue(i); });
}

}  // namespace dz::engine
