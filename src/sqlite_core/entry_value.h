#pragma once
// Column values as the queueing triggers write them into entry JSON. SQLite's json_object
// writes a REAL with 15 significant digits, which changes values such as 0.1 + 0.2; the
// triggers pass every column value through ks_entry_value(), which hands a REAL to json_object
// as a JSON number that reads back as exactly the same double.
#include <string>

#include <sqlite3.h>

namespace dz::core {

// The JSON number text of `value`: the shortest decimal that reads back as the same double
// (std::to_chars), with ".0" added when that text is an integer, so that the value stays a
// floating-point number for a JSON reader (3.0 is "3.0", 1e20 is "1e+20",
// 2^63 is "9223372036854775808.0"). Infinities, which JSON cannot spell, become "9e999" and
// "-9e999", which JSON readers take as infinite. SQLite stores no NaN (it becomes NULL).
std::string entryRealText(double value);

// The SQL function ks_entry_value(x): a REAL as entryRealText marked as JSON (so json_object
// and json_group_object embed it as a number); any other value unchanged. Deterministic.
void entryValueFunction(sqlite3_context* context, int argc, sqlite3_value** args);

// The SQL function ks_changed_object(name1, value1, other1, name2, value2, other2, ...): the JSON
// object of the names whose value differs from the other value as SQL's IS NOT compares them
// (NULL equals NULL, an integer equals the REAL of exactly its value, texts and blobs compare
// byte for byte), each with its value, in argument order; {} when none differs. It is marked as
// JSON, so json_object embeds it as an object. Names and texts are written as SQLite's JSON
// functions write strings, integers in decimal, REALs as entryRealText, NULL as null; a BLOB
// value fails with "JSON cannot hold BLOB values". With one more argument in front, the object
// that argument holds is extended (a call takes at most 127 arguments). Deterministic.
void changedObjectFunction(sqlite3_context* context, int argc, sqlite3_value** args);

}  // namespace dz::core
