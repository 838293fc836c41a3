#include "sqlite_core/fast_line_reader.h"

#include <charconv>
#include <limits>
#include <new>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace dz::core {
namespace {

namespace dom = simdjson::dom;

// The deepest nesting the fast reader takes, the line's own object counting as one; a PUT's
// column values start at depth 6. Deeper lines go to the general reader, which has a limit of
// its own and words the refusal; this one stays well below it.
constexpr std::size_t kFastMaxDepth = 32;

// Thrown inside this file only: the line is for the general reader.
struct NotTaken {};

[[noreturn]] void notTaken() { throw NotTaken{}; }

std::string_view stringOf(dom::element value) {
  std::string_view result;
  if (value.get(result) != simdjson::SUCCESS) notTaken();
  return result;
}

// An op id as the service writes it: a decimal string in 0 ... 2^63 - 1. (The integer form the
// core also accepts is left to the general reader: simdjson reads -0 as 0, which it refuses.)
std::int64_t decimalOpId(dom::element value) {
  const std::string_view digits = stringOf(value);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || digits.front() == '-' || error != std::errc() ||
      end != digits.data() + digits.size()) {
    notTaken();
  }
  return number;
}

// A nested array or object as nlohmann::json, whose dump() the general reader stores. The
// parser's depth limit (kFastMaxDepth) bounds the recursion.
nlohmann::json nestedJson(dom::element value) {
  switch (value.type()) {
    case dom::element_type::ARRAY: {
      nlohmann::json array = nlohmann::json::array();
      const dom::array items = value.get_array().value_unsafe();
      for (dom::element item : items) array.push_back(nestedJson(item));
      return array;
    }
    case dom::element_type::OBJECT: {
      nlohmann::json object = nlohmann::json::object();
      const dom::object fields = value.get_object().value_unsafe();
      for (dom::key_value_pair field : fields) {
        object[std::string(field.key)] = nestedJson(field.value);
      }
      return object;
    }
    case dom::element_type::INT64: return value.get_int64().value_unsafe();
    case dom::element_type::UINT64: return value.get_uint64().value_unsafe();
    case dom::element_type::DOUBLE: return value.get_double().value_unsafe();
    case dom::element_type::STRING: return std::string(value.get_string().value_unsafe());
    case dom::element_type::BOOL: return value.get_bool().value_unsafe();
    case dom::element_type::NULL_VALUE: return nullptr;
  }
  return nullptr;
}

RowValue storedValue(dom::element value) {
  switch (value.type()) {
    case dom::element_type::INT64: return {value.get_int64().value_unsafe()};
    // simdjson reads only integers beyond the int64 range as unsigned.
    case dom::element_type::UINT64: return {value.get_uint64().value_unsafe()};
    case dom::element_type::DOUBLE: return {value.get_double().value_unsafe()};
    case dom::element_type::STRING: return {std::string(value.get_string().value_unsafe())};
    case dom::element_type::BOOL: return {value.get_bool().value_unsafe()};
    case dom::element_type::NULL_VALUE: return {nullptr};
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT: return {RowValue::Nested{nestedJson(value).dump()}};
  }
  return {nullptr};
}

// Stores `value` in `slot`; a key that repeats is left to the general reader.
void takeOnce(std::optional<dom::element>& slot, dom::element value) {
  if (slot) notTaken();
  slot = value;
}

SyncOperation readOperation(dom::element value, bool whole) {
  dom::object fields;
  if (value.get(fields) != simdjson::SUCCESS) notTaken();
  std::optional<dom::element> id, kind, type, rowId, data;
  for (dom::key_value_pair field : fields) {
    if (field.key == "op_id") takeOnce(id, field.value);
    else if (field.key == "op") takeOnce(kind, field.value);
    else if (field.key == "type") takeOnce(type, field.value);
    else if (field.key == "id") takeOnce(rowId, field.value);
    else if (field.key == "data") takeOnce(data, field.value);
  }
  if (!id || !kind || !type || !rowId) notTaken();
  SyncOperation op;
  op.opId = decimalOpId(*id);
  const std::string_view opKind = stringOf(*kind);
  if (opKind != "PUT" && opKind != "REMOVE") notTaken();
  op.put = opKind == "PUT";
  const std::string_view typeName = stringOf(*type);
  const std::string_view idText = stringOf(*rowId);
  if (typeName.empty() || idText.empty()) notTaken();
  if (op.put) {
    dom::object row;
    if (!data || data->get(row) != simdjson::SUCCESS) notTaken();
    if (!whole) return op;
    op.type = typeName;
    op.id = idText;
    op.data.reserve(row.size());
    for (dom::key_value_pair column : row) op.data.emplace_back(column.key, storedValue(column.value));
  } else if (whole) {
    op.type = typeName;
    op.id = idText;
  }
  return op;
}

DataLine readDataLine(dom::element body, bool whole) {
  dom::object fields;
  if (body.get(fields) != simdjson::SUCCESS) notTaken();
  std::optional<dom::element> bucket, ops;
  for (dom::key_value_pair field : fields) {
    if (field.key == "bucket") takeOnce(bucket, field.value);
    else if (field.key == "ops") takeOnce(ops, field.value);
  }
  if (!bucket || !ops) notTaken();
  DataLine line;
  line.bucket = stringOf(*bucket);
  if (line.bucket.empty() || line.bucket.front() == '$') notTaken();
  dom::array list;
  if (ops->get(list) != simdjson::SUCCESS) notTaken();
  line.ops.reserve(list.size());
  for (dom::element op : list) line.ops.push_back(readOperation(op, whole));
  return line;
}

}  // namespace

FastLineReader::FastLineReader() : parser_(std::make_unique<dom::parser>()) {
  // The parser keeps this depth when it grows its buffers for a longer line.
  if (parser_->allocate(64 * 1024, kFastMaxDepth) != simdjson::SUCCESS) throw std::bad_alloc();
}

FastLineReader::~FastLineReader() = default;
FastLineReader::FastLineReader(FastLineReader&&) noexcept = default;
FastLineReader& FastLineReader::operator=(FastLineReader&&) noexcept = default;

std::optional<DataLine> FastLineReader::read(std::string_view line) { return read(line, true); }

std::optional<DataLine> FastLineReader::check(std::string_view line) { return read(line, false); }

std::optional<DataLine> FastLineReader::read(std::string_view line, bool whole) {
  dom::element root;
  if (parser_->parse(line.data(), line.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
  dom::object object;
  if (root.get(object) != simdjson::SUCCESS || object.size() != 1) return std::nullopt;
  const dom::key_value_pair kind = *object.begin();
  if (kind.key != "data") return std::nullopt;
  try {
    DataLine data = readDataLine(kind.value, whole);
    data.readFast = true;
    return data;
  } catch (const NotTaken&) {
    return std::nullopt;
  }
}

}  // namespace dz::core
