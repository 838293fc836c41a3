#pragma once
// Attachment: one file that belongs to synced data, as a row of the attachments table holds it
// (attachment_context.h), and AttachmentState: what the queue still has to do with the file.
//
// Plain immutable values: a changed record is a new value built with the constructor from the
// old record's fields. Safe to copy between threads.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "engine/db/sql_cursor.h"

namespace dz::engine {

// The stored number of each state is its value here; the order is the declaration order.
enum class AttachmentState : int {
  queuedDownload = 0,  // to be fetched from remote storage
  queuedUpload = 1,    // the local file is to be sent to remote storage
  queuedDelete = 2,    // to be removed from remote and local storage
  synced = 3,          // local and remote copies are in step
  archived = 4,        // no longer referenced; kept until the archive is trimmed
};

// The error of attachmentStateFrom: a stored number that names no state. what() is
// "AttachmentStateError:invalidState:<value>".
class AttachmentStateError : public std::exception {
 public:
  static AttachmentStateError invalidState(std::int64_t value) {
    return AttachmentStateError(value);
  }
  std::int64_t value() const { return value_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  explicit AttachmentStateError(std::int64_t value);
  std::int64_t value_;
  std::string description_;
};

// The stored number of `state`.
constexpr int rawValue(AttachmentState state) { return static_cast<int>(state); }

// The state stored as `value`, or nullopt when no state has that number.
std::optional<AttachmentState> attachmentStateFromRaw(std::int64_t value);

// The state stored as `value`; throws AttachmentStateError::invalidState(value) for a number
// outside 0 to 4, negative ones included.
AttachmentState attachmentStateFrom(std::int64_t value);

class Attachment {
 public:
  // Every field, in this order. A record with no value of its own passes timestamp 0,
  // hasSynced false and nullopt for the optional fields.
  Attachment(std::string id, std::string filename, AttachmentState state,
             std::int64_t timestamp = 0, std::optional<bool> hasSynced = false,
             std::optional<std::string> localUri = std::nullopt,
             std::optional<std::string> mediaType = std::nullopt,
             std::optional<std::int64_t> size = std::nullopt,
             std::optional<std::string> metaData = std::nullopt);

  // Builds a record from the current row, reading by name in this order: id, filename, state
  // (converted at once), timestamp, has_synced (true when greater than 0), local_uri,
  // media_type, size, meta_data. The first read that fails ends the construction with its
  // error: SqlCursorError::columnNotFound for a missing column (optional ones too),
  // SqlCursorError::nullValueFound for NULL in id, filename, state, timestamp or has_synced,
  // AttachmentStateError for a bad state. Further columns of the row are ignored.
  static Attachment fromCursor(const SqlCursor& cursor);

  // The key of the record's row.
  const std::string& id() const { return id_; }
  // Milliseconds since 1970 of the row's last write; every upsert replaces it.
  std::int64_t timestamp() const { return timestamp_; }
  const std::string& filename() const { return filename_; }
  AttachmentState state() const { return state_; }
  // Path of the local copy; nullopt when there is none.
  const std::optional<std::string>& localUri() const { return localUri_; }
  const std::optional<std::string>& mediaType() const { return mediaType_; }
  const std::optional<std::int64_t>& size() const { return size_; }
  // True once the file has been in step with remote storage. Records read from the table
  // always carry a value; nullopt is stored as 0.
  const std::optional<bool>& hasSynced() const { return hasSynced_; }
  const std::optional<std::string>& metaData() const { return metaData_; }

  // The same record in `state`, every other field unchanged.
  Attachment withState(AttachmentState state) const;

  friend bool operator==(const Attachment&, const Attachment&) = default;

 private:
  std::string id_;
  std::int64_t timestamp_;
  std::string filename_;
  AttachmentState state_;
  std::optional<std::string> localUri_;
  std::optional<std::string> mediaType_;
  std::optional<std::int64_t> size_;
  std::optional<bool> hasSynced_;
  std::optional<std::string> metaData_;
};

}  // namespace dz::engine
