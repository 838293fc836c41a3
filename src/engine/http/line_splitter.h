#pragma once
// LineSplitter: turns a byte stream that arrives in pieces into text lines.
//
// A line ends at LF; a CR just before the LF is dropped with it (so CR LF works), a lone CR
// stays in the line. Lines are decoded as UTF-8 with ill-formed sequences replaced by U+FFFD;
// since LF never occurs inside a multi-byte sequence, pieces may split lines and characters
// anywhere. Empty lines are yielded too; a last line without a terminator is yielded by
// `finish`. A line longer than the splitter's limit is refused with an HttpError (badResponse)
// as soon as that many bytes of it have arrived, so a stream without line breaks cannot fill
// the memory. Not thread-safe: one reader feeds and drains it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dz::engine::http {

class LineSplitter {
 public:
  // The longest line accepted by default, in bytes (without its terminator): far above any line
  // a server sends (a sync data line of a few hundred rows is well under a megabyte).
  static constexpr std::size_t kMaxLineBytes = 16 * 1024 * 1024;

  explicit LineSplitter(std::size_t maxLineBytes = kMaxLineBytes) : maxLineBytes_(maxLineBytes) {}

  // Adds the next piece of the stream.
  void append(std::string_view bytes);

  // Room for up to `size` bytes of the stream at the end of the buffer, for a reader to fill in
  // place; `commit` then adds the first `count` of them. The room is valid until the next call
  // of any other member.
  char* prepare(std::size_t size);
  void commit(std::size_t count);

  // The next complete line, or nullopt until more bytes arrive. Throws HttpError when the line
  // is longer than the limit.
  std::optional<std::string> nextLine();

  // At the end of the stream: the unterminated last line, if there is one (once). Throws
  // HttpError when it is longer than the limit.
  std::optional<std::string> finish();

 private:
  // Throws when a line of `bytes` bytes is over the limit.
  void checkLength(std::size_t bytes) const;

  std::size_t maxLineBytes_;
  std::string buffer_;     // its first end_ bytes hold the stream; the rest is room
  std::size_t end_ = 0;
  std::size_t start_ = 0;  // first byte not yet yielded
  std::size_t scan_ = 0;   // bytes before this offset hold no LF
};

}  // namespace dz::engine::http
