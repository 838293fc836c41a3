#include "sqlite_core/fast_line_reader.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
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

// An op's fields, checked; the texts view the parser's buffers.
struct OperationFields {
  std::int64_t opId = 0;
  bool put = true;
  std::string_view type;
  std::string_view id;
  dom::object row;  // PUT only
};

OperationFields takeOperation(dom::element value) {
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
  OperationFields op;
  op.opId = decimalOpId(*id);
  const std::string_view opKind = stringOf(*kind);
  if (opKind != "PUT" && opKind != "REMOVE") notTaken();
  op.put = opKind == "PUT";
  op.type = stringOf(*type);
  op.id = stringOf(*rowId);
  if (op.type.empty() || op.id.empty()) notTaken();
  if (op.put && (!data || data->get(op.row) != simdjson::SUCCESS)) notTaken();
  return op;
}

SyncOperation readOperation(dom::element value) {
  const OperationFields fields = takeOperation(value);
  SyncOperation op;
  op.opId = fields.opId;
  op.put = fields.put;
  op.type = fields.type;
  op.id = fields.id;
  if (op.put) {
    op.data.reserve(fields.row.size());
    for (dom::key_value_pair column : fields.row) {
      op.data.emplace_back(column.key, storedValue(column.value));
    }
  }
  return op;
}

// The packed form: per op its flags, op id, type, id and column count, then per column its key,
// the value's kind and the value. Numbers are copied as they are in memory, texts follow their
// 32-bit length; the bytes are read back only by this process.
template <class T>
void packPod(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void packText(std::string& out, std::string_view text) {
  packPod(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

void packValue(std::string& out, dom::element value) {
  using Kind = PackedValue::Kind;
  switch (value.type()) {
    case dom::element_type::INT64:
      packPod(out, Kind::integer);
      packPod(out, value.get_int64().value_unsafe());
      return;
    case dom::element_type::UINT64:
      packPod(out, Kind::unsignedInteger);
      packPod(out, value.get_uint64().value_unsafe());
      return;
    case dom::element_type::DOUBLE:
      packPod(out, Kind::real);
      packPod(out, value.get_double().value_unsafe());
      return;
    case dom::element_type::STRING:
      packPod(out, Kind::text);
      packText(out, value.get_string().value_unsafe());
      return;
    case dom::element_type::BOOL:
      packPod(out, Kind::boolean);
      packPod(out, static_cast<unsigned char>(value.get_bool().value_unsafe() ? 1 : 0));
      return;
    case dom::element_type::NULL_VALUE:
      packPod(out, Kind::null);
      return;
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT:
      packPod(out, Kind::nested);
      packText(out, nestedJson(value).dump());
      return;
  }
  packPod(out, Kind::null);
}

void packOperation(std::string& out, dom::element value) {
  const OperationFields op = takeOperation(value);
  packPod(out, static_cast<unsigned char>(op.put ? 1 : 0));
  packPod(out, op.opId);
  packText(out, op.type);
  packText(out, op.id);
  packPod(out, static_cast<std::uint32_t>(op.put ? op.row.size() : 0));
  if (!op.put) return;
  for (dom::key_value_pair column : op.row) {
    packText(out, column.key);
    packValue(out, column.value);
  }
}

DataLine readDataLine(dom::element body, bool packed) {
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
  if (packed) {
    for (dom::element op : list) {
      packOperation(line.packed, op);
      ++line.packedOps;
    }
  } else {
    line.ops.reserve(list.size());
    for (dom::element op : list) line.ops.push_back(readOperation(op));
  }
  return line;
}

// Reads the packed bytes in order; a read past their end is a fault of this file.
class PackedReader {
 public:
  explicit PackedReader(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return at_ == bytes_.size(); }
  template <class T>
  T pod() {
    T value;
    std::memcpy(&value, take(sizeof value).data(), sizeof value);
    return value;
  }
  std::string_view text() { return take(pod<std::uint32_t>()); }

 private:
  std::string_view take(std::size_t count) {
    if (bytes_.size() - at_ < count) throw std::logic_error("packed sync ops cut short");
    const std::string_view taken = bytes_.substr(at_, count);
    at_ += count;
    return taken;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

FastLineReader::FastLineReader() : parser_(std::make_unique<dom::parser>()) {
  // The parser keeps this depth when it grows its buffers for a longer line.
  if (parser_->allocate(64 * 1024, kFastMaxDepth) != simdjson::SUCCESS) throw std::bad_alloc();
}

FastLineReader::~FastLineReader() = default;
FastLineReader::FastLineReader(FastLineReader&&) noexcept = default;
FastLineReader& FastLineReader::operator=(FastLineReader&&) noexcept = default;

std::optional<DataLine> FastLineReader::read(std::string_view line) { return read(line, false); }

std::optional<DataLine> FastLineReader::pack(std::string_view line) { return read(line, true); }

std::optional<DataLine> FastLineReader::read(std::string_view line, bool packed) {
  dom::element root;
  if (parser_->parse(line.data(), line.size()).get(root) != simdjson::SUCCESS) return std::nullopt;
  dom::object object;
  if (root.get(object) != simdjson::SUCCESS || object.size() != 1) return std::nullopt;
  const dom::key_value_pair kind = *object.begin();
  if (kind.key != "data") return std::nullopt;
  try {
    DataLine data = readDataLine(kind.value, packed);
    data.readFast = packed;
    return data;
  } catch (const NotTaken&) {
    return std::nullopt;
  }
}

void forEachPackedOp(std::string_view packed, const std::function<void(const PackedOp&)>& visit) {
  using Kind = PackedValue::Kind;
  PackedReader reader(packed);
  PackedOp op;
  while (!reader.done()) {
    op.put = reader.pod<unsigned char>() != 0;
    op.opId = reader.pod<std::int64_t>();
    op.type = reader.text();
    op.id = reader.text();
    op.data.clear();
    for (auto columns = reader.pod<std::uint32_t>(); columns > 0; --columns) {
      const std::string_view key = reader.text();
      PackedValue value;
      value.kind = reader.pod<Kind>();
      switch (value.kind) {
        case Kind::null: break;
        case Kind::boolean: value.boolean = reader.pod<unsigned char>() != 0; break;
        case Kind::integer: value.integer = reader.pod<std::int64_t>(); break;
        case Kind::unsignedInteger: value.unsignedInteger = reader.pod<std::uint64_t>(); break;
        case Kind::real: value.real = reader.pod<double>(); break;
        case Kind::text:
        case Kind::nested: value.text = reader.text(); break;
      }
      op.data.emplace_back(key, value);
    }
    visit(op);
  }
}

SyncOperation unpacked(const PackedOp& op) {
  using Kind = PackedValue::Kind;
  SyncOperation result{op.opId, op.put, std::string(op.type), std::string(op.id), {}};
  for (const auto& [key, value] : op.data) {
    RowValue stored{nullptr};
    switch (value.kind) {
      case Kind::null: break;
      case Kind::boolean: stored.value = value.boolean; break;
      case Kind::integer: stored.value = value.integer; break;
      case Kind::unsignedInteger: stored.value = value.unsignedInteger; break;
      case Kind::real: stored.value = value.real; break;
      case Kind::text: stored.value = std::string(value.text); break;
      case Kind::nested: stored.value = RowValue::Nested{std::string(value.text)}; break;
    }
    result.data.emplace_back(std::string(key), std::move(stored));
  }
  return result;
}

}  // namespace dz::core
