/*
 * Turns one received line of the sync stream into a SyncLine value, or throws CoreError with a
 * message saying what is wrong. A non-blank line first goes to an event-driven reader that builds
 * only data lines. It gives up at the first key of any other kind, and the line is then parsed as
 * a JSON document and handed to the function for its kind. A line refused because of a number too
 * large for a double is rewritten with such numbers as strings and read once more. The checks here
 * concern the line alone; nothing compares it with the current checkpoint or touches the database.
 * The row helpers convert between JSON values and the RowValue entries a data line carries.
 */
#include "sqlite_core/sync_lines.h"

#include <charconv>
#include <limits>
#include <optional>
#include <set>

#include "sqlite_core/core_error.h"
#include "sqlite_core/fast_line_reader.h"

namespace dz::core {
namespace {

using nlohmann::json;

// A key whose value is null counts as missing, here and in optionalMember. The result refers into
// the document, so it is valid only as long as the document is.
const json& member(const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) invalidLine(where + " has no \"" + key + "\"");
  return *found;
}

const json* optionalMember(const json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Callers run this before looking up members: find() on a JSON value that is no object just finds
// nothing, so a wrong type would be reported as a missing key.
const json& objectOf(const json& value, const std::string& what) {
  if (!value.is_object()) invalidLine(what + " must be an object");
  return value;
}

std::string text(const json& value, const std::string& what) {
  if (!value.is_string()) invalidLine(what + " must be a string");
  return value.get<std::string>();
}

// An op id or write checkpoint: a decimal string (or a JSON integer) in 0 ... 2^63 - 1.
std::int64_t opId(const json& value, const std::string& what) {
  // The JSON reader stores every non-negative integer as unsigned, so the upper bound is compared
  // before the cast; 2^63 would otherwise turn negative. A negative JSON integer matches neither
  // branch and is refused.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
  } else if (value.is_string()) {
    const auto& digits = value.get_ref<const std::string&>();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars accepts a leading minus and stops quietly at the first character that is no
    // digit, so both are checked here. "120" gives 120, while "-5", "12a", "" and
    // "9223372036854775808" (out of range) are refused. The empty test must come before front().
    if (!digits.empty() && digits.front() != '-' && error == std::errc() &&
        end == digits.data() + digits.size()) {
      return number;
    }
  }
  invalidLine(what + " must be a decimal op id, not " + value.dump());
}

std::int64_t integer(const json& value, const std::string& what, std::int64_t low,
                     std::int64_t high) {
  // Only integer literals pass: 3.0 is held as a float and refused. A literal without a minus
  // arrives as unsigned and is compared in that type, so a value above 2^63 - 1 cannot wrap into
  // the range.
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(high)) return static_cast<std::int64_t>(number);
    } else {
      const auto number = value.get<std::int64_t>();
      if (number >= low && number <= high) return number;
    }
  }
  invalidLine(what + " must be an integer from " + std::to_string(low) + " to " +
          std::to_string(high) + ", not " + value.dump());
}

std::int32_t priority(const json& value, const std::string& what) {
  // The largest accepted value is one below kFullSyncPriority, which is kept for a complete sync,
  // so a bucket can never carry that code.
  return static_cast<std::int32_t>(integer(value, what, 0, kFullSyncPriority - 1));
}

std::string bucketName(const json& value, const std::string& what) {
  std::string name = text(value, what);
  if (name.empty()) invalidLine(what + " must not be empty");
  if (name.front() == '$') invalidLine(what + " \"" + name + "\" is reserved for the client");
  return name;
}

// Reads the bucket entries of both "checkpoint" and "checkpoint_diff"; `what` names the list in
// errors. An absent or null "priority" or "count" leaves BucketCheckpoint's own default in place,
// and keys not looked up here are ignored.
std::vector<BucketCheckpoint> buckets(const json& list, const std::string& what) {
  if (!list.is_array()) invalidLine(what + " must be an array");
  std::vector<BucketCheckpoint> result;
  std::set<std::string> names;
  for (const json& entry : list) {
    objectOf(entry, "an entry of " + what);
    BucketCheckpoint bucket;
    bucket.name = bucketName(member(entry, "bucket", "an entry of " + what), "\"bucket\"");
    // insert() reports false for a name already in the set, so a repeated bucket refuses the whole
    // line instead of one entry silently replacing the other.
    if (!names.insert(bucket.name).second) {
      invalidLine(what + " names the bucket \"" + bucket.name + "\" twice");
    }
    if (const json* p = optionalMember(entry, "priority")) bucket.priority = priority(*p, "\"priority\"");
    if (const json* c = optionalMember(entry, "count")) {
      bucket.count = integer(*c, "\"count\"", 0, std::numeric_limits<std::int64_t>::max());
    }
    result.push_back(std::move(bucket));
  }
  return result;
}

// nullopt means the line gave no write checkpoint, which differs from a given "0". In a diff the
// protocol lets the previous one hold in that case.
std::optional<std::int64_t> writeCheckpoint(const json& body) {
  const json* value = optionalMember(body, "write_checkpoint");
  if (value == nullptr) return std::nullopt;
  return opId(*value, "\"write_checkpoint\"");
}

CheckpointLine checkpoint(const json& body) {
  objectOf(body, "\"checkpoint\"");
  // The members of a braced list are evaluated left to right, so a line with several faults is
  // reported for "last_op_id" first, then "write_checkpoint", then "buckets".
  return {opId(member(body, "last_op_id", "\"checkpoint\""), "\"last_op_id\""),
          writeCheckpoint(body), buckets(member(body, "buckets", "\"checkpoint\""), "\"buckets\"")};
}

// Only the line's own form is checked. Whether a current checkpoint exists, or holds the removed
// buckets, is not known here.
CheckpointDiffLine checkpointDiff(const json& body) {
  objectOf(body, "\"checkpoint_diff\"");
  CheckpointDiffLine line;
  line.lastOpId = opId(member(body, "last_op_id", "\"checkpoint_diff\""), "\"last_op_id\"");
  line.writeCheckpoint = writeCheckpoint(body);
  if (const json* updated = optionalMember(body, "updated_buckets")) {
    line.updatedBuckets = buckets(*updated, "\"updated_buckets\"");
  }
  if (const json* removed = optionalMember(body, "removed_buckets")) {
    if (!removed->is_array()) invalidLine("\"removed_buckets\" must be an array");
    for (const json& name : *removed) {
      line.removedBuckets.push_back(bucketName(name, "an entry of \"removed_buckets\""));
    }
  }
  return line;
}

const char* kindName(bool put) { return put ? "PUT" : "REMOVE"; }

// The JSON reader's error for a number too large for a double (1e400): it refuses the whole text.
constexpr int kNumberOverflow = 406;

// True when `number` is written as a JSON number but is too large for a double.
bool pastDouble(std::string_view number) {
  try {
    [[maybe_unused]] const json value = json::parse(number);
  } catch (const json::out_of_range& error) {
    // Only the overflow error counts. A run of characters that is no number at all, such as 1-2,
    // raises a parse error and gives false, so it stays as written and the second reading refuses
    // it.
    return error.id == kNumberOverflow;
  } catch (const json::exception&) {
  }
  return false;
}

// `text` with every number too large for a double written as a string of the same characters
// (1e400 as "1e400"), as a service that sends such a figure as text writes it; nullopt when it
// holds none. For a text the JSON reader refused for such a number, so that one figure does not
// make the whole line unreadable: outside strings, whatever starts with a digit or a minus there
// is a number.
std::optional<std::string> numbersPastDoubleAsText(std::string_view text) {
  constexpr std::string_view kNumberChars = "0123456789+-.eE";
  std::string readable;
  readable.reserve(text.size() + 16);
  bool changed = false;
  bool inString = false;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (inString) {
      readable += c;
      ++at;
      // The character after a backslash is copied together with it, so an escaped quote does not
      // end the string and digits that follow it are not taken for a number.
      if (c == '\\' && at < text.size()) {
        readable += text[at++];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      inString = c == '"';
      readable += c;
      ++at;
      continue;
    }
    // Takes the longest run of number characters as one token. In {"price":1e400,"n":12} the runs
    // are 1e400, which gets quotes, and 12, which is copied unchanged.
    std::size_t end = at + 1;
    while (end < text.size() && kNumberChars.find(text[end]) != std::string_view::npos) ++end;
    const std::string_view number = text.substr(at, end - at);
    if (pastDouble(number)) {
      readable.append("\"").append(number).append("\"");
      changed = true;
    } else {
      readable.append(number);
    }
    at = end;
  }
  if (!changed) return std::nullopt;
  return readable;
}

[[noreturn]] void tooDeep() {
  invalidLine("nested deeper than " + std::to_string(kMaxLineDepth) + " levels");
}

// The start of a refused line for its error: at most kQuotedLineBytes bytes, cut before a
// character that would not fit whole, so the message stays valid UTF-8.
std::string quoted(std::string_view line) {
  // line[end] below is the first byte left out. If it continues a UTF-8 character (10xxxxxx), the
  // cut moves back to that character's first byte: a two-byte character straddling the limit is
  // dropped whole, and the result is one byte shorter.
  if (line.size() <= kQuotedLineBytes) return std::string(line);
  std::size_t end = kQuotedLineBytes;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return std::string(line.substr(0, end));
}

// Reads a data line straight from the parser's events into DataLine, without building a
// document: the line's bulk is its rows, and a document of them costs more to build and free
// than the rows cost to write. Lines of every other kind are left to the document path: the
// reader stops at the line's first key when it is not "data".
class DataLineReader final : public json::json_sax_t {
 public:
  // The line's first key is not "data".
  bool otherKind = false;
  // The text is not JSON; `numberPastDouble` when that is for a number too large for a double.
  bool notJson = false;
  // Tells readLine's caller that a second reading with such numbers as text may succeed.
  bool numberPastDouble = false;

  // To be called once, after the parser has accepted the whole line, because it moves the result
  // out. The bucket's name is checked only here since "bucket" may come after "ops" in the line.
  DataLine take() {
    if (!bucket_) invalidLine("\"data\" has no \"bucket\"");
    if (!sawOps_) invalidLine("\"data\" must hold an array \"ops\"");
    line_.bucket = bucketName(*bucket_, "\"bucket\"");
    return std::move(line_);
  }

  bool null() override { return scalar(json(nullptr)); }
  bool boolean(bool value) override { return scalar(json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(json(value)); }
  bool string(string_t& value) override { return scalar(json(std::move(value))); }
  bool binary(binary_t&) override { return scalar(json(nullptr)); }

  bool start_object(std::size_t) override { return container(true); }
  bool start_array(std::size_t) override { return container(false); }
  bool end_object() override { return end(); }
  bool end_array() override { return end(); }

  bool key(string_t& key) override {
    // The order of these tests matters, and scalar(), container() and end() keep the same one: a
    // skipped value first, then a nested value under construction, then the positions of the line
    // itself.
    if (skip_ > 0) return true;
    if (!nested_.empty()) {
      // Kept apart from key_, which must still hold the column's name when end() stores the
      // finished nested value.
      nestedKey_ = std::move(key);
      return true;
    }
    if (where_.back() == Where::root) {
      if (keys_++ > 0) invalidLine("expected an object with exactly one key, the line's kind");
      if (key != "data") {
        otherKind = true;
        // Returning false stops the parser without a parse error, so notJson stays false and
        // readLine goes on to the document path.
        return false;
      }
    }
    key_ = std::move(key);
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    notJson = true;
    numberPastDouble = error.id == kNumberOverflow;
    return false;
  }

 private:
  // The containers being followed, as kept on the where_ stack. Containers inside skipped or
  // nested values are not pushed there; skip_ and nested_ track those.
  enum class Where { none, root, body, ops, op, row };
  // What the next value is.
  enum class Slot { root, body, bucket, ops, op, opField, row, rowValue, skip };

  // The fields of an op as they arrive. JSON members may come in any order, so nothing is judged
  // until the op closes and finish() sees all of them; a field still null then counts as missing.
  struct PendingOp {
    json opId, kind, type, id;
    bool hasData = false;
    bool dataIsObject = false;
    RowData data;
  };

  // Derives what the next value means from the innermost followed container and, inside an object,
  // the last key. In the body, key "ops" gives Slot::ops; within that array each element is an op
  // whatever the key was. Unknown keys give skip, which lets the service add members.
  Slot slot() const {
    switch (where_.back()) {
      case Where::none: return Slot::root;
      case Where::root: return Slot::body;
      case Where::body: return key_ == "bucket" ? Slot::bucket : key_ == "ops" ? Slot::ops : Slot::skip;
      case Where::ops: return Slot::op;
      case Where::op:
        if (key_ == "data") return Slot::row;
        return key_ == "op_id" || key_ == "op" || key_ == "type" || key_ == "id" ? Slot::opField
                                                                                 : Slot::skip;
      case Where::row: return Slot::rowValue;
    }
    return Slot::skip;
  }

  // The last choice, `id`, needs no test because slot() yields opField for these four keys only.
  void setOpField(json value) {
    PendingOp& op = op_;
    (key_ == "op_id" ? op.opId : key_ == "op" ? op.kind : key_ == "type" ? op.type : op.id) =
        std::move(value);
  }

  bool scalar(json value) {
    if (skip_ > 0) return true;
    if (!nested_.empty()) {
      addNested(std::move(value));
      return true;
    }
    switch (slot()) {
      // invalidLine throws, so this case and the others like it do not run on into the next one.
      case Slot::root: invalidLine("expected an object with exactly one key, the line's kind");
      case Slot::body: invalidLine("\"data\" must be an object");
      case Slot::bucket: bucket_ = std::move(value); return true;
      case Slot::ops: invalidLine("\"data\" must hold an array \"ops\"");
      case Slot::op: invalidLine("an op must be an object");
      case Slot::opField: setOpField(std::move(value)); return true;
      // A null "data" counts as missing and any other scalar as present but no object. Neither is
      // refused yet, because the op's kind may still follow and only a PUT needs the object.
      case Slot::row: op_.hasData = !value.is_null(); op_.dataIsObject = false; return true;
      // A column named twice is appended twice; findValue and rowObject both let the later entry
      // win.
      case Slot::rowValue: op_.data.emplace_back(key_, rowValue(value)); return true;
      case Slot::skip: return true;
    }
    return true;
  }

  // An object (else an array) begins. Only what must be kept or named in an error is built.
  bool container(bool object) {
    // Counted before the skip test, so ignored parts of the line obey the limit too. An op's
    // "data" object is already level 5 (line, body, ops, op, data), which leaves 59 levels of the
    // protocol's 64 for nesting inside a column.
    if (++depth_ > kMaxLineDepth) tooDeep();
    const auto empty = [object] { return object ? json::object() : json::array(); };
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (!nested_.empty()) {
      nested_.push_back(&addNested(empty()));
      return true;
    }
    switch (slot()) {
      case Slot::root:
        if (!object) invalidLine("expected an object with exactly one key, the line's kind");
        where_.push_back(Where::root);
        return true;
      case Slot::body:
        if (!object) invalidLine("\"data\" must be an object");
        where_.push_back(Where::body);
        return true;
      case Slot::bucket:
        bucketName(empty(), "\"bucket\"");  // throws: not a string
        return false;
      case Slot::ops:
        if (object) invalidLine("\"data\" must hold an array \"ops\"");
        sawOps_ = true;
        where_.push_back(Where::ops);
        return true;
      case Slot::op:
        if (!object) invalidLine("an op must be an object");
        // Starts from a clean op: the previous one was moved from, and its fields must not stand
        // in for members this op lacks.
        op_ = PendingOp();
        where_.push_back(Where::op);
        return true;
      case Slot::opField:
        // The contents are dropped, but the empty container is kept so that finish() reports a
        // wrong type and not a missing field.
        setOpField(empty());
        // The value 1 counts the container just opened; inner ones add to it, and the matching
        // end() calls bring it back to 0.
        skip_ = 1;
        return true;
      case Slot::row:
        op_.hasData = true;
        op_.dataIsObject = object;
        // When an op names "data" twice, the columns of the first object must not mix with those
        // of the second.
        op_.data.clear();
        if (object) {
          where_.push_back(Where::row);
        } else {
          skip_ = 1;
        }
        return true;
      case Slot::rowValue:
        nestedRoot_ = empty();
        // From here until this container closes, values go to addNested, and nested_ points at
        // each container still open, the innermost last.
        nested_.push_back(&nestedRoot_);
        return true;
      case Slot::skip:
        skip_ = 1;
        return true;
    }
    return true;
  }

  // Puts the value into the innermost open container and returns where it now lives, so that
  // container() can push that address when the value is itself a container.
  json& addNested(json value) {
    json& parent = *nested_.back();
    if (parent.is_array()) {
      // This may move the array's earlier elements, but they are closed by now and nested_ holds
      // no pointer to them; only the array itself and its ancestors are on the stack.
      parent.push_back(std::move(value));
      return parent.back();
    }
    json& slot = parent[nestedKey_];
    slot = std::move(value);
    return slot;
  }

  bool end() {
    --depth_;
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    if (!nested_.empty()) {
      nested_.pop_back();
      // Once the outermost container closes, the whole value is stored as JSON text under its
      // column. For "tags": [1, {"b": 2, "a": 3}] the column "tags" gets [1,{"a":3,"b":2}]: the
      // spacing goes and object keys come out sorted.
      if (nested_.empty()) op_.data.emplace_back(key_, RowValue{RowValue::Nested{nestedRoot_.dump()}});
      return true;
    }
    const Where closed = where_.back();
    where_.pop_back();
    // Each op is checked as soon as it closes, so the first bad one ends the reading by its
    // exception.
    if (closed == Where::op) line_.ops.push_back(finish(std::move(op_)));
    // An empty object has no key to trigger the check in key(), so it is refused here.
    if (closed == Where::root && keys_ == 0) {
      invalidLine("expected an object with exactly one key, the line's kind");
    }
    return true;
  }

  static const json& field(const json& value, const char* key) {
    if (value.is_null()) invalidLine(std::string("an op has no \"") + key + "\"");
    return value;
  }

  // Checks and converts a complete op. The "data" of a REMOVE is dropped whatever its type, while
  // a PUT with an empty object passes and carries no columns.
  static SyncOperation finish(PendingOp pending) {
    SyncOperation op;
    op.opId = opId(field(pending.opId, "op_id"), "\"op_id\"");
    const std::string kind = text(field(pending.kind, "op"), "\"op\"");
    if (kind != kindName(true) && kind != kindName(false)) {
      invalidLine("unknown op \"" + kind + "\" (expected PUT or REMOVE)");
    }
    op.put = kind == kindName(true);
    op.type = text(field(pending.type, "type"), "\"type\"");
    op.id = text(field(pending.id, "id"), "\"id\"");
    if (op.type.empty() || op.id.empty()) invalidLine("an op's \"type\" and \"id\" must not be empty");
    if (op.put) {
      if (!pending.hasData || !pending.dataIsObject) {
        invalidLine("the \"data\" of a PUT must be an object");
      }
      op.data = std::move(pending.data);
    }
    return op;
  }

  std::vector<Where> where_{Where::none};
  int depth_ = 0;
  std::string key_;
  int keys_ = 0;
  // Open containers inside a value being ignored; 0 when nothing is skipped.
  int skip_ = 0;
  std::optional<json> bucket_;
  // Keeps an empty "ops" array, which is valid, apart from a line that has none.
  bool sawOps_ = false;
  PendingOp op_;
  DataLine line_;
  // A nested array or object inside a row's values, being built.
  json nestedRoot_;
  // Pointers to nestedRoot_ and the open containers within it, outermost first; empty when no
  // nested value is being built.
  std::vector<json*> nested_;
  std::string nestedKey_;
};

CheckpointCompleteLine checkpointComplete(const json& body) {
  objectOf(body, "\"checkpoint_complete\"");
  CheckpointCompleteLine line;
  line.lastOpId = opId(member(body, "last_op_id", "\"checkpoint_complete\""), "\"last_op_id\"");
  // Without "priority" the completion stands for the whole checkpoint, so the field is left unset
  // and not filled with a default.
  if (const json* p = optionalMember(body, "priority")) line.priority = priority(*p, "\"priority\"");
  return line;
}

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// Maps a JSON scalar to the matching RowValue type; scalar() uses it for columns while reading,
// rowData() for a finished object.
RowValue rowValue(const json& value) {
  switch (value.type()) {
    case json::value_t::boolean: return {value.get<bool>()};
    case json::value_t::number_integer: return {value.get<std::int64_t>()};
    case json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      // Integers without a minus arrive as unsigned. Those that fit become int64, so 12 and -12
      // end up with the same type; only 2^63 and above stay uint64.
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return {static_cast<std::int64_t>(number)};
      }
      return {number};
    }
    case json::value_t::number_float: return {value.get<double>()};
    case json::value_t::string: return {value.get<std::string>()};
    case json::value_t::array:
    case json::value_t::object:
    // Nested marks the text as JSON, which lets jsonValue turn it back into an array or object
    // while a plain string "[1]" stays a string.
    case json::value_t::binary: return {RowValue::Nested{value.dump()}};
    case json::value_t::null:
    case json::value_t::discarded: break;
  }
  return {nullptr};
}

// The reverse of rowValue. Nested text is parsed again, so it must be valid JSON or the parse
// throws.
json jsonValue(const RowValue& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, RowValue::Nested>) {
          return json::parse(v.json);
        } else {
          return json(v);
        }
      },
      value.value);
}

const RowValue* findValue(const RowData& row, std::string_view key) {
  // Searched from the back so that the last of several entries with one key wins, as in rowObject.
  // A null pointer means the key is absent; a column set to null gives a pointer to a null value.
  for (auto entry = row.rbegin(); entry != row.rend(); ++entry) {
    if (entry->first == key) return &entry->second;
  }
  return nullptr;
}

json rowObject(const RowData& row) {
  json object = json::object();
  for (const auto& [key, value] : row) object[key] = jsonValue(value);
  return object;
}

// Anything that is not an object gives an empty row without an error. The entries come out in key
// order, not in the order of the original text.
RowData rowData(json object) {
  RowData row;
  if (!object.is_object()) return row;
  for (auto& [key, value] : object.items()) row.emplace_back(key, rowValue(value));
  return row;
}

void invalidLine(const std::string& reason) {
  throw CoreError(std::string(kInvalidLineMessage) + reason);
}

namespace {

// Reads `text` as a line; nullopt when it is not JSON, with `numberPastDouble` set when that is
// for a number too large for a double. Throws for a line that is JSON but malformed.
std::optional<SyncLine> readLine(std::string_view text, bool& numberPastDouble) {
  DataLineReader reader;
  // Tried first for every line. A line of another kind costs little here, as the reader stops at
  // its first key; a data line never gets past this point, as it is returned, refused as no JSON
  // or rejected by an exception.
  if (json::sax_parse(text.begin(), text.end(), &reader)) return reader.take();
  if (reader.notJson) {
    numberPastDouble = reader.numberPastDouble;
    return std::nullopt;
  }
  const auto limitDepth = [](int depth, json::parse_event_t event, json&) {
    // `depth` counts the containers around the one that starts.
    const bool starts =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    // Same limit as DataLineReader::container: there the new container is already counted, here it
    // is not, hence >= in place of >. With a limit of 64 both refuse the 65th level.
    if (starts && depth >= kMaxLineDepth) tooDeep();
    return true;
  };
  json document;
  try {
    // The first reader saw the text only up to its first key, so a syntax error or an oversized
    // number further on first shows up here.
    document = json::parse(text.begin(), text.end(), limitDepth);
  } catch (const json::exception& error) {
    numberPastDouble = error.id == kNumberOverflow;
    return std::nullopt;
  }
  if (!document.is_object() || document.size() != 1) {
    invalidLine("expected an object with exactly one key, the line's kind");
  }
  auto entry = document.begin();
  const std::string& kind = entry.key();
  json& body = entry.value();
  if (kind == "checkpoint") return checkpoint(body);
  if (kind == "checkpoint_diff") return checkpointDiff(body);
  if (kind == "checkpoint_complete") return checkpointComplete(body);
  if (kind == "token_expires_in") {
    if (!body.is_number()) invalidLine("\"token_expires_in\" must be a number");
    return TokenExpiresLine{body.get<double>()};
  }
  // An unknown kind is returned with its name and not thrown, whatever its value, so that newer
  // services can add kinds.
  return UnknownLine{kind};
}

}  // namespace

SyncLine parseSyncLine(std::string_view line) {
  if (blank(line)) return std::monostate{};
  bool numberPastDouble = false;
  std::optional<SyncLine> read = readLine(line, numberPastDouble);
  if (!read && numberPastDouble) {
    // Read again with such numbers as text: a row's column then holds the figure as text, which
    // the application reads as no amount, exactly as when the service sends it as text.
    if (const auto readable = numbersPastDoubleAsText(line)) {
      // Read again from the start, with every check repeated. A rewritten number where text is not
      // allowed, such as in "count", is still refused, now for its type.
      read = readLine(*readable, numberPastDouble);
    }
  }
  // Quotes the line as it was received, not the rewritten text.
  if (!read) invalidLine("not JSON: " + quoted(line));
  return std::move(*read);
}

SyncLine parseSyncLine(std::string_view line, FastLineReader& fast) {
  // An empty result from pack() is no verdict on the line: the full parser then reads it from the
  // start and decides whether it is valid.
  if (std::optional<DataLine> data = fast.pack(line)) return std::move(*data);
  return parseSyncLine(line);
}

}  // namespace dz::core
