#pragma once
// LineSplitter: turns a byte stream that arrives in pieces into text lines.
//
// A line ends at LF; a CR just before the LF is dropped with it (so CR LF works), a lone CR
// stays in the line. Lines are decoded as UTF-8 with ill-formed sequences replaced by U+FFFD;
// since LF never occurs inside a multi-byte sequence, pieces may split lines and characters
// anywhere. Empty lines are yielded too; a last line without a terminator is yielded by
// `finish`. Not thread-safe: one reader feeds and drains it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dz::engine::http {

class LineSplitter {
 public:
  // Adds the next piece of the stream.
  void append(std::string_view bytes);

  // The next complete line, or nullopt until more bytes arrive.
  std::optional<std::string> nextLine();

  // At the end of the stream: the unterminated last line, if there is one (once).
  std::optional<std::string> finish();

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // first byte not yet yielded
  std::size_t scan_ = 0;   // bytes before this offset hold no LF
};

}  // namespace dz::engine::http
