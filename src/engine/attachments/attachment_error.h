#pragma once
// DarireruAttachmentError: the error of the attachment queue, its storages and its syncing
// service. One kind per failure family, each with one value:
//   generalError  message   an upload of a record without a local path
//   notFound      message   deleting the file of a record that does not exist
//   fileNotFound  path      reading or copying a path where no item exists
//   ioError       error     reading a file failed (the underlying error is kept)
//   invalidPath   message   a file name that would leave the attachments directory
//   closed        message   "Attachment queue is closed", "Syncing service is closed"
//
// what() is the message for the message kinds, "File not found: <path>" and
// "I/O error: <underlying error>" for the other two. An immutable value; safe to pass between
// threads.
#include <exception>
#include <string>

namespace dz::engine {

class DarireruAttachmentError : public std::exception {
 public:
  enum class Kind { generalError, notFound, fileNotFound, ioError, invalidPath, closed };

  static DarireruAttachmentError generalError(std::string message);
  static DarireruAttachmentError notFound(std::string message);
  static DarireruAttachmentError fileNotFound(std::string path);
  static DarireruAttachmentError ioError(std::exception_ptr underlyingError);
  static DarireruAttachmentError invalidPath(std::string message);
  static DarireruAttachmentError closed(std::string message);

  Kind kind() const { return kind_; }
  // The message, or the path of fileNotFound; empty for ioError.
  const std::string& text() const { return text_; }
  // The error ioError wraps; null for the other kinds.
  const std::exception_ptr& underlyingError() const { return underlyingError_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  DarireruAttachmentError(Kind kind, std::string text, std::exception_ptr underlyingError);

  Kind kind_;
  std::string text_;
  std::exception_ptr underlyingError_;
  std::string description_;
};

}  // namespace dz::engine
