#pragma once
// FastLineReader: reads the bulk of the sync stream, its "data" lines, with simdjson. It takes a
// data line only when the line is whole and valid, and leaves every other line (another kind, or
// any fault at all) to parseSyncLine's general reader, which also words the errors. For a line
// it takes, it returns what the general reader would return.
//
// Keeps its parser's buffers from line to line. Not thread-safe; one per connection.
#include <memory>
#include <optional>
#include <string_view>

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

  // Checks the line as read() does, but returns its ops with nothing but their op ids and kinds
  // (no type, id or data), for a caller that keeps the text and reads it again later.
  std::optional<DataLine> check(std::string_view text);

 private:
  std::optional<DataLine> read(std::string_view text, bool whole);

  std::unique_ptr<simdjson::dom::parser> parser_;
};

}  // namespace dz::core
