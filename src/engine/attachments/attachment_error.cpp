/*
 * Builds attachment errors through one named factory for each kind, all going through the private
 * constructor, which also settles the text that what() returns. The wrapped exception is passed on
 * for I/O errors and is null for the other factories.
 */
#include "engine/attachments/attachment_error.h"

#include <utility>

#include "engine/db/darireru_error.h"

namespace dz::engine {

DarireruAttachmentError::DarireruAttachmentError(Kind kind, std::string text,
                                                 std::exception_ptr underlyingError)
    : kind_(kind), text_(std::move(text)), underlyingError_(std::move(underlyingError)) {
  // Reads the members because the parameters have been moved from. The description is stored, so
  // what() can return a pointer into the object; path "/d/a" gives "File not found: /d/a", and the
  // four message kinds take the default branch.
  switch (kind_) {
    case Kind::fileNotFound:
      description_ = "File not found: " + text_;
      break;
    case Kind::ioError:
      description_ = "I/O error: " + errorDescription(underlyingError_);
      break;
    default:
      description_ = text_;
  }
}

DarireruAttachmentError DarireruAttachmentError::generalError(std::string message) {
  return DarireruAttachmentError(Kind::generalError, std::move(message), nullptr);
}
DarireruAttachmentError DarireruAttachmentError::notFound(std::string message) {
  return DarireruAttachmentError(Kind::notFound, std::move(message), nullptr);
}
DarireruAttachmentError DarireruAttachmentError::fileNotFound(std::string path) {
  return DarireruAttachmentError(Kind::fileNotFound, std::move(path), nullptr);
}
DarireruAttachmentError DarireruAttachmentError::ioError(std::exception_ptr underlyingError) {
  return DarireruAttachmentError(Kind::ioError, {}, std::move(underlyingError));
}
DarireruAttachmentError DarireruAttachmentError::invalidPath(std::string message) {
  return DarireruAttachmentError(Kind::invalidPath, std::move(message), nullptr);
}
DarireruAttachmentError DarireruAttachmentError::closed(std::string message) {
  return DarireruAttachmentError(Kind::closed, std::move(message), nullptr);
}

}  // namespace dz::engine
