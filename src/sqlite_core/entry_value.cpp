#include "sqlite_core/entry_value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace dz::core {
namespace {

// The subtype SQLite's JSON functions give their results: a text with it is embedded as JSON
// rather than quoted as a string.
constexpr unsigned int kJsonSubtype = 'J';

// `text` as a JSON string, escaped exactly as SQLite's JSON functions escape it: a quote and a
// backslash with a backslash, the control characters \b \t \n \f \r by name and the others as
// \u00xx (lower-case hex); every other byte as it is.
void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kNamed[32] = {0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0, 0,   0,   0, 0};
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c <= 0x1f) {
      out += '\\';
      if (kNamed[c] != 0) {
        out += kNamed[c];
      } else {
        out += "u00";
        out += static_cast<char>('0' + (c >> 4));
        out += "0123456789abcdef"[c & 0xf];
      }
    } else {
      out += ch;
    }
  }
  out += '"';
}

std::string_view textOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// An integer and a REAL are the same number when the REAL holds exactly that integer.
bool sameNumber(sqlite3_int64 integer, double real) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(real >= -kTwoTo63 && real < kTwoTo63)) return false;
  return static_cast<double>(integer) == real && static_cast<sqlite3_int64>(real) == integer;
}

// `a IS b` for two values of one column (so no affinity applies) under BINARY collation.
bool sameValue(sqlite3_value* a, sqlite3_value* b) {
  const int typeA = sqlite3_value_type(a);
  const int typeB = sqlite3_value_type(b);
  if (typeA == SQLITE_NULL || typeB == SQLITE_NULL) return typeA == typeB;
  const bool numericA = typeA == SQLITE_INTEGER || typeA == SQLITE_FLOAT;
  const bool numericB = typeB == SQLITE_INTEGER || typeB == SQLITE_FLOAT;
  if (numericA && numericB) {
    if (typeA == SQLITE_INTEGER && typeB == SQLITE_INTEGER) {
      return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    }
    if (typeA == SQLITE_FLOAT && typeB == SQLITE_FLOAT) {
      return sqlite3_value_double(a) == sqlite3_value_double(b);
    }
    return typeA == SQLITE_INTEGER ? sameNumber(sqlite3_value_int64(a), sqlite3_value_double(b))
                                   : sameNumber(sqlite3_value_int64(b), sqlite3_value_double(a));
  }
  if (typeA != typeB) return false;
  if (typeA == SQLITE_TEXT) return textOf(a) == textOf(b);
  const int size = sqlite3_value_bytes(a);
  if (size != sqlite3_value_bytes(b)) return false;
  return size == 0 || std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b),
                                  static_cast<std::size_t>(size)) == 0;
}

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

void changedObjectFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  // SQLite passes a function at most 127 arguments: a wide table's triples are split over
  // nested calls, each extending the object its first argument holds.
  std::string object = "{";
  int first = 0;
  if (argc % 3 == 1) {
    const std::string_view before = textOf(args[0]);
    if (before.size() < 2 || before.front() != '{' || before.back() != '}') {
      sqlite3_result_error(context, "ks_changed_object: the first argument is no object", -1);
      return;
    }
    object.assign(before.substr(0, before.size() - 1));
    first = 1;
  } else if (argc % 3 != 0) {
    sqlite3_result_error(context, "ks_changed_object takes (name, value, other value) triples", -1);
    return;
  }
  for (int i = first; i < argc; i += 3) {
    sqlite3_value* value = args[i + 1];
    if (sameValue(value, args[i + 2])) continue;
    if (object.size() > 1) object += ',';
    appendJsonString(object, textOf(args[i]));
    object += ':';
    switch (sqlite3_value_type(value)) {
      case SQLITE_NULL: object += "null"; break;
      case SQLITE_INTEGER: object += textOf(value); break;
      case SQLITE_FLOAT: object += entryRealText(sqlite3_value_double(value)); break;
      case SQLITE_TEXT: appendJsonString(object, textOf(value)); break;
      default:
        sqlite3_result_error(context, "JSON cannot hold BLOB values", -1);
        return;
    }
  }
  object += '}';
  sqlite3_result_text64(context, object.data(), object.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  sqlite3_result_subtype(context, kJsonSubtype);
}

}  // namespace dz::core
