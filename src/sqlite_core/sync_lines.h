#pragma once
// One line of the sync stream, read and checked (the format is sync_line_protocol.h). Reading
// has no effect: a line that breaks the format throws before anything may change.
//
// Values only; no database access, no shared state.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace dz::core {

class FastLineReader;

// The priority of a bucket that does not name one, and the code of a complete sync.
inline constexpr std::int32_t kDefaultPriority = 3;
inline constexpr std::int32_t kFullSyncPriority = 2147483647;

struct BucketCheckpoint {
  std::string name;
  std::int32_t priority = kDefaultPriority;
  std::int64_t count = 0;
};

struct CheckpointLine {
  std::int64_t lastOpId = 0;
  std::optional<std::int64_t> writeCheckpoint;
  std::vector<BucketCheckpoint> buckets;
};

struct CheckpointDiffLine {
  std::int64_t lastOpId = 0;
  std::optional<std::int64_t> writeCheckpoint;
  std::vector<BucketCheckpoint> updatedBuckets;
  std::vector<std::string> removedBuckets;
};

// One value of a PUT's data as it will be stored: JSON null, a boolean, an integer (one beyond
// the int64 range is kept as unsigned), a floating-point number, a text, or a nested array or
// object kept as its JSON text.
struct RowValue {
  struct Nested {
    std::string json;
    friend bool operator==(const Nested&, const Nested&) = default;
  };
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Nested> value;
  friend bool operator==(const RowValue&, const RowValue&) = default;
};

// A RowValue from a JSON value (a nested array or object becomes its dump()), and back.
RowValue rowValue(const nlohmann::json& value);
nlohmann::json jsonValue(const RowValue& value);

// A PUT's column values in the order received: each key with its value. Where a key repeats, the
// last value counts.
using RowData = std::vector<std::pair<std::string, RowValue>>;

// The value under `key`, or nullptr.
const RowValue* findValue(const RowData& row, std::string_view key);
// The values as one JSON object, and back (a non-object gives no values).
nlohmann::json rowObject(const RowData& row);
RowData rowData(nlohmann::json object);

struct SyncOperation {
  std::int64_t opId = 0;
  bool put = true;  // PUT, else REMOVE
  std::string type;
  std::string id;
  RowData data;  // PUT only
  friend bool operator==(const SyncOperation&, const SyncOperation&) = default;
};

struct DataLine {
  std::string bucket;
  std::vector<SyncOperation> ops;
  // Read by FastLineReader::pack: the ops are in `packed` (packedOps of them), not in `ops`.
  bool readFast = false;
  std::string packed;
  std::size_t packedOps = 0;
  friend bool operator==(const DataLine& a, const DataLine& b) {
    return a.bucket == b.bucket && a.ops == b.ops;
  }
};

struct CheckpointCompleteLine {
  std::int64_t lastOpId = 0;
  // Absent: the whole checkpoint; present: the buckets of this priority and higher.
  std::optional<std::int32_t> priority;
};

struct TokenExpiresLine {
  double seconds = 0;
};

// A line of a kind this core does not know; it is ignored.
struct UnknownLine {
  std::string kind;
};

// std::monostate: a blank line.
using SyncLine = std::variant<std::monostate, CheckpointLine, CheckpointDiffLine, DataLine,
                              CheckpointCompleteLine, TokenExpiresLine, UnknownLine>;

// The deepest nesting of objects and arrays a line may have, the line's own object counting as
// one (a PUT's column values start at depth 5). A deeper line is malformed: its values are later
// copied and written out by recursive code, which a line nested thousands deep would run off the
// stack.
inline constexpr int kMaxLineDepth = 64;

// The most bytes of a line that the error of a line that is not JSON quotes.
inline constexpr std::size_t kQuotedLineBytes = 200;

// The prefix of the message of every malformed line's error.
inline constexpr std::string_view kInvalidLineMessage = "darireru_control: invalid sync line: ";

// Throws the CoreError of a malformed line: kInvalidLineMessage + `reason`.
[[noreturn]] void invalidLine(const std::string& reason);

// Reads one line. Throws CoreError (kInvalidLineMessage + what is wrong) when it is malformed,
// nested deeper than kMaxLineDepth included. A number too large for a double (1e400) is read as
// the text it is written as ("1e400"), not as a fault of the line.
SyncLine parseSyncLine(std::string_view text);
// The same, except that a data line `fast` takes comes with its ops packed
// (FastLineReader::pack).
SyncLine parseSyncLine(std::string_view text, FastLineReader& fast);

}  // namespace dz::core
