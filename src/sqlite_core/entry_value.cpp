#include "sqlite_core/entry_value.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace dz::core {
namespace {

// The subtype SQLite's JSON functions give their results: a text with it is embedded as JSON
// rather than quoted as a string.
constexpr unsigned int kJsonSubtype = 'J';

}  // namespace

std::string entryRealText(double value) {
  if (std::isinf(value)) return value > 0 ? "9e999" : "-9e999";
  char buffer[32];
  // 32 characters hold every double's shortest form, so to_chars cannot run out of room.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

void entryValueFunction(sqlite3_context* context, int, sqlite3_value** args) {
  sqlite3_value* value = args[0];
  if (sqlite3_value_type(value) != SQLITE_FLOAT) {
    sqlite3_result_value(context, value);
    return;
  }
  const std::string text = entryRealText(sqlite3_value_double(value));
  sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_result_subtype(context, kJsonSubtype);
}

}  // namespace dz::core
