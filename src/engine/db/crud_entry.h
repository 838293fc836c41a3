#pragma once
// CrudEntry: one queued local change, read from a row of the upload queue `ks_crud`
// (columns id, tx_id, data). The sync core writes every local change of a synced table there
// as the entry JSON:
//
//   {"id": <row id>, "op": "PUT"|"PATCH"|"DELETE", "type": <table>,
//    "data": {column: value, ...}, "metadata": <text>, "old": {column: value, ...}}
//
// "id", "op" and "type" are required strings; "data", "metadata" and "old" may be missing or
// null, which both mean absent. Other keys are ignored.
//
// A plain value, compared by value; safe to pass between threads.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/db/json_value.h"
#include "engine/db/update_type.h"

namespace dz::engine {

class SqlCursor;

struct CrudEntry {
  // Column values with their JSON types kept.
  using TypedValues = std::map<std::string, JsonValue>;
  // Column values as text; absent for values that have no text form.
  using TextValues = std::map<std::string, std::optional<std::string>>;

  std::string id;                                    // the changed row's id
  std::int64_t clientId = 0;                         // the entry's ks_crud.id
  UpdateType op = UpdateType::put;
  std::string table;                                 // the changed table's name
  std::optional<std::int64_t> transactionId;         // ks_crud.tx_id; absent when NULL
  std::optional<std::string> metadata;
  std::optional<TypedValues> opDataTyped;            // the columns written
  std::optional<TypedValues> previousValuesTyped;    // the row's earlier values

  // The maps above with every value as text: a string unchanged, an integer in decimal, a
  // double as the shortest decimal text that reads back as the same double, a bool as "true"
  // or "false"; an array, an object or null becomes nullopt. Absent when the map is absent.
  std::optional<TextValues> opDataText() const;
  std::optional<TextValues> previousValuesText() const;

  // Builds an entry from the fields of a ks_crud row.
  // Throws DarireruError::operationFailed "Invalid UTF-8 in CRUD entry" when `data` is not
  // UTF-8, and nlohmann::json's own exception when it is not valid entry JSON.
  static CrudEntry decode(std::int64_t clientId, std::optional<std::int64_t> transactionId,
                          std::string_view data);

  // The row mapper of every upload-queue read: a row of (id, tx_id, data), decoded as above.
  // A NULL id or data throws SqlCursorError.
  static CrudEntry fromRow(const SqlCursor& cursor);

  friend bool operator==(const CrudEntry&, const CrudEntry&) = default;
};

}  // namespace dz::engine
