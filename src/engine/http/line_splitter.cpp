#include "engine/http/line_splitter.h"

#include <cstring>

#include "engine/http/http_error.h"
#include "model/unicode_text.h"

namespace dz::engine::http {

void LineSplitter::append(std::string_view bytes) {
  // Drop what has been yielded before growing, so the buffer stays about one piece large.
  if (start_ > 0 && start_ * 2 >= buffer_.size()) {
    buffer_.erase(0, start_);
    scan_ -= start_;
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<std::string> LineSplitter::nextLine() {
  const char* base = buffer_.data();
  const void* found = std::memchr(base + scan_, '\n', buffer_.size() - scan_);
  if (found == nullptr) {
    scan_ = buffer_.size();
    // A CR may still come before the LF, which it would not count against the line.
    if (buffer_.size() - start_ > maxLineBytes_ + 1) checkLength(buffer_.size() - start_);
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
  if (start_ >= buffer_.size()) return std::nullopt;
  checkLength(buffer_.size() - start_);
  std::string line = model::repairUtf8(std::string_view(buffer_).substr(start_));
  start_ = scan_ = buffer_.size();
  return line;
}

void LineSplitter::checkLength(std::size_t bytes) const {
  if (bytes <= maxLineBytes_) return;
  throw HttpError(HttpError::Kind::badResponse,
                  "A line of the response is longer than " + std::to_string(maxLineBytes_) +
                      " bytes");
}

}  // namespace dz::engine::http
