#include "engine/http/line_splitter.h"

#include <algorithm>
#include <cstring>

#include "engine/http/http_error.h"
#include "model/unicode_text.h"

namespace dz::engine::http {

void LineSplitter::append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(prepare(bytes.size()), bytes.data(), bytes.size());
  commit(bytes.size());
}

char* LineSplitter::prepare(std::size_t size) {
  // Move the unfinished line to the front once the yielded bytes before it are the larger part,
  // so the buffer stays about one piece large and each byte is moved at most about once.
  if (start_ > 0 && start_ * 2 >= end_) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    scan_ -= start_;
    start_ = 0;
  }
  if (buffer_.size() - end_ < size) buffer_.resize(std::max(end_ + size, buffer_.size() * 2));
  return buffer_.data() + end_;
}

void LineSplitter::commit(std::size_t count) { end_ = std::min(end_ + count, buffer_.size()); }

std::optional<std::string> LineSplitter::nextLine() {
  const char* base = buffer_.data();
  const void* found = std::memchr(base + scan_, '\n', end_ - scan_);
  if (found == nullptr) {
    scan_ = end_;
    // A CR may still come before the LF, which it would not count against the line.
    if (end_ - start_ > maxLineBytes_ + 1) checkLength(end_ - start_);
    return std::nullopt;
  }
  const std::size_t end = static_cast<const char*>(found) - base;
  std::size_t lineEnd = end;
  if (lineEnd > start_ && base[lineEnd - 1] == '\r') --lineEnd;
  checkLength(lineEnd - start_);
  std::string line = model::repairUtf8(std::string_view(base + start_, lineEnd - start_));
  start_ = scan_ = end + 1;
  return line;
}

std::optional<std::string> LineSplitter::finish() {
  if (start_ >= end_) return std::nullopt;
  checkLength(end_ - start_);
  std::string line = model::repairUtf8(std::string_view(buffer_.data() + start_, end_ - start_));
  start_ = scan_ = end_;
  return line;
}

void LineSplitter::checkLength(std::size_t bytes) const {
  if (bytes <= maxLineBytes_) return;
  throw HttpError(HttpError::Kind::badResponse,
                  "A line of the response is longer than " + std::to_string(maxLineBytes_) +
                      " bytes");
}

}  // namespace dz::engine::http
