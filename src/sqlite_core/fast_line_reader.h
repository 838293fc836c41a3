#pragma once
// FastLineReader: reads the bulk of the sync stream, its "data" lines, with simdjson. It takes a
// data line only when the line is whole and valid, and leaves every other line (another kind, or
// any fault at all) to parseSyncLine's general reader, which also words the errors. For a line
// it takes, it returns what the general reader would return.
//
// Keeps its parser's buffers from line to line. Not thread-safe; one per connection.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sqlite_core/sync_lines.h"

namespace simdjson::dom {
class parser;
}

namespace dz::core {

class FastLineReader {
 public:
  FastLineReader();
  ~FastLineReader();
  FastLineReader(FastLineReader&&) noexcept;
  FastLineReader& operator=(FastLineReader&&) noexcept;

  // The data line `text` holds, or nothing when it holds another kind or anything the general
  // reader has to judge.
  std::optional<DataLine> read(std::string_view text);

  // Reads the line as read() does, but returns its ops packed (DataLine::packed, with
  // packedOps of them, and no `ops`): the line is parsed once, and its ops are kept in about the
  // room of their text, for a caller that writes them later (forEachPackedOp).
  std::optional<DataLine> pack(std::string_view text);

 private:
  std::optional<DataLine> read(std::string_view text, bool packed);

  std::unique_ptr<simdjson::dom::parser> parser_;
};

// One value of a packed op's data, viewing the packed bytes: what RowValue holds.
struct PackedValue {
  enum class Kind : unsigned char { null, boolean, integer, unsignedInteger, real, text, nested };
  Kind kind = Kind::null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;
  double real = 0;
  std::string_view text;  // text, or the nested value's JSON
};

// One packed op; its views are valid while the packed bytes are, its columns until the next op.
struct PackedOp {
  std::int64_t opId = 0;
  bool put = true;
  std::string_view type;
  std::string_view id;
  std::vector<std::pair<std::string_view, PackedValue>> data;  // PUT only, in the order received
};

// Calls `visit` with each op of `packed` (FastLineReader::pack's bytes), in order.
void forEachPackedOp(std::string_view packed, const std::function<void(const PackedOp&)>& visit);

// The op as the general reader gives it.
SyncOperation unpacked(const PackedOp& op);

}  // namespace dz::core
