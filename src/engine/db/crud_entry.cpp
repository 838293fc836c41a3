/*
 * Turns rows of the upload queue into CrudEntry values and offers their column values as text.
 * fromRow reads the columns and passes them to decode, which checks the encoding, parses the JSON
 * and fills the entry. The text forms are computed from the typed values on each call, so they
 * follow changes to those.
 */
#include "engine/db/crud_entry.h"

#include <charconv>
#include <limits>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include "engine/db/darireru_error.h"
#include "engine/db/sql_cursor.h"

namespace dz::engine {

namespace {

// ICU takes lengths as int32_t, so longer text is refused before the cast below could overflow.
bool isUtf8(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  // Measuring the UTF-16 length checks every sequence without converting anything.
  UErrorCode status = U_ZERO_ERROR;
  // With no output buffer, ICU reports a buffer overflow for valid non-empty text. Hence only the
  // two listed errors count as invalid, not every failure status.
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_ARGUMENT_ERROR;
}

// The value under `key`, or nullopt when the key is missing or holds null.
template <typename T>
std::optional<T> optionalField(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  // A value of the wrong type throws here; it is not treated as missing.
  return found->get<T>();
}

std::string shortestDecimal(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // 32 characters hold every double's shortest form, so to_chars cannot run out of room.
  return std::string(buffer, end);
}

// Numbers and booleans become plain text: 3 gives "3", 0.5 gives "0.5", true gives "true".
std::optional<std::string> textOf(const JsonValue& value) {
  return std::visit(
      [](const auto& payload) -> std::optional<std::string> {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return payload;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return std::to_string(payload);
        } else if constexpr (std::is_same_v<T, double>) {
          return shortestDecimal(payload);
        } else if constexpr (std::is_same_v<T, bool>) {
          return std::string(payload ? "true" : "false");
        } else {
          return std::nullopt;  // null, array, object
        }
      },
      value.value());
}

std::optional<CrudEntry::TextValues> textValues(const std::optional<CrudEntry::TypedValues>& typed) {
  if (!typed) return std::nullopt;
  CrudEntry::TextValues text;
  // A column without a text form keeps its key with nullopt, so it stays distinct from a column
  // that is absent.
  for (const auto& [column, value] : *typed) text.emplace(column, textOf(value));
  return text;
}

}  // namespace

std::optional<CrudEntry::TextValues> CrudEntry::opDataText() const {
  return textValues(opDataTyped);
}

std::optional<CrudEntry::TextValues> CrudEntry::previousValuesText() const {
  return textValues(previousValuesTyped);
}

CrudEntry CrudEntry::decode(std::int64_t clientId, std::optional<std::int64_t> transactionId,
                            std::string_view data) {
  // Checked before parsing, so bad bytes give this error and not the JSON library's own exception.
  if (!isUtf8(data)) throw DarireruError::operationFailed("Invalid UTF-8 in CRUD entry");
  const auto json = nlohmann::json::parse(data);
  CrudEntry entry;
  // "id", "op" and "type" are required, and `at` throws when one is missing. The three fields read
  // through optionalField may be absent or null.
  entry.id = json.at("id").get<std::string>();
  entry.clientId = clientId;
  entry.op = json.at("op").get<UpdateType>();
  entry.table = json.at("type").get<std::string>();
  entry.transactionId = transactionId;
  entry.metadata = optionalField<std::string>(json, "metadata");
  entry.opDataTyped = optionalField<TypedValues>(json, "data");
  entry.previousValuesTyped = optionalField<TypedValues>(json, "old");
  return entry;
}

// The query must select the client id, the nullable transaction id and the JSON text, in that
// order.
CrudEntry CrudEntry::fromRow(const SqlCursor& cursor) {
  const std::int64_t clientId = cursor.getInt64(0);
  const std::optional<std::int64_t> transactionId = cursor.getInt64Optional(1);
  return decode(clientId, transactionId, cursor.getString(2));
}

}  // namespace dz::engine
